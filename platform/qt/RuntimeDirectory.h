#pragma once
// Qt wants a per-user runtime directory and warns on every start without one. Headless runs
// (tests, the simulator, containers) often have none: this makes a private one for the life of
// the process and removes it at the end.

#include <string>

namespace platform::qt {

class RuntimeDirectory {
public:
    // Sets XDG_RUNTIME_DIR to a fresh private directory when it is unset or empty; otherwise
    // leaves the environment alone. Call before the Qt application object is made.
    RuntimeDirectory();
    ~RuntimeDirectory();
    RuntimeDirectory(const RuntimeDirectory&) = delete;
    RuntimeDirectory& operator=(const RuntimeDirectory&) = delete;

    // The directory this object made, or empty when the environment already had one.
    const std::string& created() const { return created_; }

private:
    std::string created_;
};

}  // namespace platform::qt
