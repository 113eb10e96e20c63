#pragma once
// The general pasteboard on Qt's clipboard. Main thread only, like the clipboard itself.

#include "platform/Pasteboard.h"

namespace platform::qt {

class QtPasteboard : public Pasteboard {
public:
    void clearContents() override;
    void setString(std::string_view text) override;
    std::optional<std::string> string() const override;
};

}  // namespace platform::qt
