#pragma once
// The process's activities: while an activity is held the system does not throttle the
// process's timers. The token ends the activity when the last copy is released.

#include <cstdint>
#include <memory>
#include <string>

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

}  // namespace platform
