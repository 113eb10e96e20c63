#pragma once
// Qt wants a per-user runtime directory and warns on every start without one. Headless runs
// (tests, the simulator, containers) often have none: this provides a private one.

#include <string>

namespace platform::qt {

class RuntimeDirectory {
public:
    // When XDG_RUNTIME_DIR is unset or empty, or names something this process cannot create
    // files in (not a directory, read-only, another user's), points it at
    // <tmp>/zonelet-runtime-<uid> (made with mode 0700 and used only if it is a real directory
    // of this user's with that mode), else at a fresh private directory removed again at the
    // end. Otherwise leaves the environment alone. Call before the Qt application object is
    // made.
    RuntimeDirectory();
    ~RuntimeDirectory();
    RuntimeDirectory(const RuntimeDirectory&) = delete;
    RuntimeDirectory& operator=(const RuntimeDirectory&) = delete;

    // The per-process directory this object made, or empty.
    const std::string& created() const { return created_; }
    // One line for the log when a set XDG_RUNTIME_DIR could not be used (empty otherwise).
    const std::string& note() const { return note_; }

private:
    std::string created_;
    std::string note_;
};

}  // namespace platform::qt
