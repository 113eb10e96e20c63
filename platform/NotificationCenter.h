#pragma once
// Named notifications without object or payload, delivered synchronously in registration order.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class NotificationCenter;

// Removes its observer when destroyed or reset, so an observer's owner never outlives it by mistake.
class Observation {
public:
    Observation() = default;
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    Observation(Observation&& other) noexcept { *this = std::move(other); }
    Observation& operator=(Observation&& other) noexcept;
    ~Observation() { reset(); }

    void reset();
    bool isActive() const { return static_cast<bool>(entry_.lock()); }

private:
    friend class NotificationCenter;
    struct Entry;
    explicit Observation(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
    std::weak_ptr<Entry> entry_;
};

class NotificationCenter {
public:
    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;
    ~NotificationCenter();

    [[nodiscard]] Observation addObserver(std::string name, std::function<void()> callback);
    void post(std::string_view name);

    // Every name posted so far, in order; tests read the sequence of announcements.
    const std::vector<std::string>& postedNames() const { return posted_; }
    void setRecording(bool on) { recording_ = on; }

private:
    friend class Observation;
    void remove(const std::shared_ptr<Observation::Entry>& entry);
    std::vector<std::shared_ptr<Observation::Entry>> entries_;
    std::vector<std::string> posted_;
    bool recording_ = false;
};

struct Observation::Entry {
    NotificationCenter* center;
    std::string name;
    std::function<void()> callback;
    bool removed = false;
};

// The names the platform itself posts.
namespace notifications {
inline constexpr std::string_view activeSpaceDidChange = "NSWorkspaceActiveSpaceDidChangeNotification";
inline constexpr std::string_view didWake = "NSWorkspaceDidWakeNotification";
inline constexpr std::string_view screenParametersDidChange =
    "NSApplicationDidChangeScreenParametersNotification";
inline constexpr std::string_view interfaceThemeChanged = "AppleInterfaceThemeChangedNotification";
}  // namespace notifications

}  // namespace platform
