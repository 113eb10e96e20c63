#pragma once

#include <deque>

#include "platform/WindowServer.h"
#include "platform/sim/Desktop.h"

namespace sim {

class SimWindowServer : public platform::WindowServer {
public:
    explicit SimWindowServer(Desktop& desktop) : desktop_(desktop) {}

    int mainConnectionID() override { return 0x5A1D; }
    platform::Value copyManagedDisplaySpaces(int connection) override;
    std::uint64_t getActiveSpace(int connection) override;
    void managedDisplaySetCurrentSpace(int connection, const std::string& display,
                                       std::uint64_t space) override;
    void addWindowsToSpaces(int connection, const platform::Value& windows,
                            const platform::Value& spaces) override;
    void removeWindowsFromSpaces(int connection, const platform::Value& windows,
                                 const platform::Value& spaces) override;
    platform::Value copySpacesForWindows(int connection, int selectorMask,
                                         const platform::Value& windows) override;
    std::optional<platform::WindowList> copyWindowListInfo(std::uint32_t options,
                                                           std::uint32_t relativeToWindow) override;

    // Every call that changes something, in order, as "add 101 [7]"; tests read it.
    std::vector<std::string> calls;

    // Answers handed out, first in first out, instead of the desktop's own: a window server
    // answering malformed, or whatever a fuzzer makes up. Window lists are given in their
    // dictionary form and read as the real server's answer would be.
    std::deque<platform::Value> spacesForWindowsAnswers;
    std::deque<platform::Value> windowListAnswers;
    std::deque<platform::Value> displaySpacesAnswers;

private:
    Desktop& desktop_;
};

}  // namespace sim
