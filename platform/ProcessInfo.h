#pragma once
// The process's activities: while an activity is held the system does not throttle the
// process's timers. The token ends the activity when the last copy is released.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace activity {
inline constexpr std::uint64_t userInitiatedAllowingIdleSystemSleep = 0x00EFFFFF;
}  // namespace activity

using ActivityToken = std::shared_ptr<void>;

class ProcessInfo {
public:
    virtual ~ProcessInfo() = default;
    [[nodiscard]] virtual ActivityToken beginActivity(std::uint64_t options, std::string reason) = 0;
};

// The process's own activities. Nothing on this system throttles a process's timers, so an
// activity is only kept, for diagnostics and tests to look at.
class ProcessActivities : public ProcessInfo {
public:
    struct Activity {
        std::uint64_t options;
        std::string reason;
        std::weak_ptr<void> token;
        bool isActive() const { return !token.expired(); }
    };
    ActivityToken beginActivity(std::uint64_t options, std::string reason) override {
        auto token = std::make_shared<int>(static_cast<int>(activities_.size()));
        activities_.push_back({options, std::move(reason), token});
        return token;
    }
    const std::vector<Activity>& activities() const { return activities_; }

private:
    std::vector<Activity> activities_;
};

}  // namespace platform
