#pragma once
// A fresh simulated desktop and program context per test: empty defaults, virtual clock.

#include <memory>

#include <gtest/gtest.h>

#include "AppContext.h"
#include "platform/sim/World.h"

namespace testing_support {

class SimTest : public ::testing::Test {
protected:
    SimTest() : world(std::make_unique<sim::World>()) {}

    // The program's context; made on first use so a test can arrange the desktop first.
    zonelet::AppContext& context() {
        if (!context_) context_ = std::make_unique<zonelet::AppContext>(world->services());
        return *context_;
    }
    void resetContext() { context_.reset(); }

    // One display with `n` ordinary desktops; returns the display index.
    std::size_t addDisplay(int n, double w = 1440, double h = 900) {
        world->desktop.addDisplay("Display", w, h);
        auto index = world->desktop.displays().size() - 1;
        for (int i = 0; i < n; ++i) world->desktop.addSpace(index);
        return index;
    }

    std::vector<std::string> logLines() const {
        std::vector<std::string> out;
        for (auto& e : world->log.entries()) out.push_back(e.message);
        return out;
    }
    std::vector<std::string> posted() const { return world->defaultCenter.postedNames(); }

    std::unique_ptr<sim::World> world;
    std::unique_ptr<zonelet::AppContext> context_;

    ~SimTest() override { context_.reset(); }
};

}  // namespace testing_support
