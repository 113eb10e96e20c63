#pragma once
// The program's windows on the simulated desktop: each one is a window of the window server
// owned by the program. Ordered front it lands on the active Space, unless its collection
// behaviour joins all Spaces; ordered out it leaves every Space. The window server's add,
// remove and copy calls and the window list then act on it like on any other window.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "platform/sim/Desktop.h"

namespace sim {

class SimWindowHost : public platform::WindowHost {
public:
    SimWindowHost(Desktop& desktop, std::string ownerName)
        : desktop_(desktop), ownerName_(std::move(ownerName)) {}

    int attach(platform::Window& window) override;
    void detach(platform::Window& window) override;
    void changed(platform::Window& window, Change what) override;

    // The program's window with that number, if it still exists.
    platform::Window* window(int number) const;
    // Every program window in the order they were made.
    std::vector<platform::Window*> windows() const;

private:
    Desktop& desktop_;
    std::string ownerName_;
    std::map<int, platform::Window*> windows_;
};

}  // namespace sim
