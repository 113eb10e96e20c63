#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The general pasteboard (the clipboard), plain text only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // Drops whatever the pasteboard holds; the next writer owns it.
    virtual void clearContents() = 0;
    // Puts `text` (UTF-8) on the pasteboard as a plain string.
    virtual void setString(std::string_view text) = 0;
    // The plain string on the pasteboard, if there is one.
    virtual std::optional<std::string> string() const = 0;
};

// A pasteboard that lives in memory: the simulated desktop's and the tests'.
class MemoryPasteboard : public Pasteboard {
public:
    void clearContents() override {
        text_.reset();
        ++changeCount_;
    }
    void setString(std::string_view text) override {
        text_ = std::string(text);
        ++changeCount_;
    }
    std::optional<std::string> string() const override { return text_; }
    // Grows with every change, so a test can tell that a write happened.
    int changeCount() const { return changeCount_; }

private:
    std::optional<std::string> text_;
    int changeCount_ = 0;
};

}  // namespace platform
