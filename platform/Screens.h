#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

// The screens in the platform's order, in global coordinates. The main screen is the one with
// the menu bar; its frame has its origin at (0, 0).
// One display as the window server names it, with the frame of its screen.
struct DisplayScreen {
    std::string identifier;  // the window server's "Display Identifier"
    std::string name;        // what the user calls it
    Rect frame;
};

class Screens {
public:
    virtual ~Screens() = default;
    virtual std::vector<Rect> screenFrames() const = 0;
    virtual std::optional<Rect> mainScreenFrame() const = 0;
    // Height of the menu bar at the top of the main screen.
    virtual double menuBarHeight() const { return 24; }
    // Every display with its identifier and screen; empty where the platform cannot tell which
    // screen shows which display.
    virtual std::vector<DisplayScreen> displays() const { return {}; }
    std::optional<DisplayScreen> display(std::string_view identifier) const {
        for (auto& d : displays())
            if (d.identifier == identifier) return d;
        return std::nullopt;
    }

    // mainScreenFrame() and screenFrames() for a reader on a hot path (a pointer handler, a
    // poll): the frames as last read, read again only once the backend has counted a change to
    // the screens since. Where the backend counts no changes, every call reads afresh.
    const std::optional<Rect>& currentMainScreenFrame() const {
        readFramesIfChanged();
        return mainFrame_;
    }
    const std::vector<Rect>& currentScreenFrames() const {
        readFramesIfChanged();
        return frames_;
    }

protected:
    // A backend that sees every change to its screens' arrangement points this at its count of
    // them, which only ever grows.
    void countChangesWith(const std::uint64_t& counter) { changes_ = &counter; }

private:
    void readFramesIfChanged() const {
        if (!changes_ || *changes_ != framesReadAt_) readFrames();
    }
    // Rare, so kept out of the hot caller.
    [[gnu::cold, gnu::noinline]] void readFrames() const {
        mainFrame_ = mainScreenFrame();
        frames_ = screenFrames();
        if (changes_) framesReadAt_ = *changes_;
    }
    const std::uint64_t* changes_ = nullptr;
    // Behind any count, so that the first call reads.
    mutable std::uint64_t framesReadAt_ = UINT64_MAX;
    mutable std::optional<Rect> mainFrame_;
    mutable std::vector<Rect> frames_;
};

}  // namespace platform
