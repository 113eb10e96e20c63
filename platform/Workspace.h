#pragma once

#include <string>

#include "platform/NotificationCenter.h"

namespace platform {

// The shared workspace: its own notification centre (active-Space changes, wake) and opening
// web addresses.
class Workspace {
public:
    virtual ~Workspace() = default;
    virtual NotificationCenter& notificationCenter() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

}  // namespace platform
