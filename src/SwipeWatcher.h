#pragma once
// Notices the start of the user's horizontal Dock swipe between desktops and reports it once
// per gesture with its direction. It listens to every input event through a listen-only event
// tap and ignores events that a process posted, the program's own swipes among them.

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
struct CGEvent;
class EventTap;
}  // namespace platform

namespace zonelet {

class SwipeWatcher {
public:
    SwipeWatcher() = default;
    SwipeWatcher(const SwipeWatcher&) = delete;
    SwipeWatcher& operator=(const SwipeWatcher&) = delete;

    // Called on the main queue once per gesture; `isRight` means towards the next desktop.
    std::function<void(bool isRight)> onSwipeBegan = [](bool) {};

    // Creates and enables the tap; does nothing once a tap exists.
    void start();
    bool isTapping() const { return static_cast<bool>(tap_); }

private:
    void handle(const platform::CGEvent& event, std::uint32_t type);

    std::shared_ptr<platform::EventTap> tap_;
    bool swipeFired_ = false;  // from a gesture's first report until it ends
};

}  // namespace zonelet
