#pragma once
// The keeper of the Spaces of the program's own windows (the window host, which maps each
// window on its desktops), and the part of a window server that answers the add, remove and
// copy calls through it.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/WindowServer.h"

namespace platform::x11 {

class WindowSpaces {
public:
    virtual ~WindowSpaces() = default;
    // Each returns false (nullopt) for a window this keeper does not know.
    virtual bool addToSpaces(int window, const std::vector<std::uint64_t>& spaces) = 0;
    virtual bool removeFromSpaces(int window, const std::vector<std::uint64_t>& spaces) = 0;
    virtual std::optional<std::vector<std::uint64_t>> spacesOf(int window) const = 0;
};

// A window server whose windows' Spaces live on the program's side: those of the program's own
// windows with the keeper, any other window's in a table here (the window manager has no such
// thing to ask).
class KeptSpacesWindowServer : public WindowServer {
public:
    explicit KeptSpacesWindowServer(int connectionID) : connectionID_(connectionID) {}
    KeptSpacesWindowServer(const KeptSpacesWindowServer&) = delete;
    KeptSpacesWindowServer& operator=(const KeptSpacesWindowServer&) = delete;

    int mainConnectionID() final { return connectionID_; }
    void addWindowsToSpaces(int connection, const Value& windows, const Value& spaces) final;
    void removeWindowsFromSpaces(int connection, const Value& windows, const Value& spaces) final;
    Value copySpacesForWindows(int connection, int selectorMask, const Value& windows) final;

    // The Spaces a window was put on (nothing for an unknown window).
    std::set<std::uint64_t> spacesOfWindow(int window) const;
    // The program's own windows keep their Spaces there (the window host); others here.
    void setWindowSpaces(WindowSpaces* keeper) { keeper_ = keeper; }

private:
    int connectionID_;
    WindowSpaces* keeper_ = nullptr;
    std::map<int, std::set<std::uint64_t>> windowSpaces_;
};

}  // namespace platform::x11
