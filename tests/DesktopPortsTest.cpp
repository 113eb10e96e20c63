// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DesktopPorts.h"

#include <gtest/gtest.h>

#include "platform/DesktopFeatures.h"
#include "platform/sim/World.h"

namespace {

// Checks that platform::fill puts the given ports into a Services and leaves the others alone. A
// table pairs each port with a function that reads its address and one that copies it into a
// DesktopPorts, so one loop can treat ports of different types alike. Two simulated worlds supply
// distinct objects for the two sides, and this inert features object completes the backend's set.
struct NoFeatures : platform::DesktopFeatures {
    bool bindsWindowsWithoutVisiting() const override { return false; }
    bool needsOwnOverview() const override { return false; }
    std::vector<platform::DesktopWindow> desktopWindows() override { return {}; }
};

using platform::DesktopPorts;
using platform::Services;

// Each port once: where it sits in DesktopPorts and in Services, as an address to compare.
struct PortSlot {
    const char* name;
    void* (*inServices)(Services&);
    void (*take)(DesktopPorts&, const Services&);
};

// The member must have the same name in Services and DesktopPorts, and that name also labels
// failures. The lambdas capture nothing, so they convert to the plain function pointers in
// PortSlot.
#define PORT(member)                                                             \
    PortSlot {                                                                   \
        #member, [](Services& s) -> void* { return s.member; },                   \
            [](DesktopPorts& p, const Services& s) { p.member = s.member; }      \
    }

// The test covers just the ports listed here, so a new port needs its own entry.
const PortSlot kSlots[] = {PORT(windowServer), PORT(screens),     PORT(accessibility), PORT(events),
                           PORT(appearance),   PORT(workspace),   PORT(application),   PORT(windows),
                           PORT(statusBar),    PORT(features)};
#undef PORT

// A backend gives some ports: those replace the run's, every other port stays as it was.
TEST(DesktopPorts, GivenPortsReplaceAndTheOthersStay) {
    sim::World before, backend;
    NoFeatures features;
    Services backendServices = backend.services();
    backendServices.features = &features;
    Services beforeServices = before.services();
    // Guards the comparison itself: if both sides held the same address, a port that was never
    // replaced would still pass.
    for (auto& slot : kSlots) {
        ASSERT_NE(slot.inServices(backendServices), nullptr) << slot.name;
        ASSERT_NE(slot.inServices(backendServices), slot.inServices(beforeServices)) << slot.name;
    }
    // One port given at a time, then all of them (given == the number of ports).
    for (std::size_t given = 0; given <= std::size(kSlots); ++given) {
        const bool all = given == std::size(kSlots);
        // Each round starts from fresh copies, so a port given earlier cannot hide a failure.
        Services services = beforeServices;
        DesktopPorts ports;
        for (std::size_t i = 0; i < std::size(kSlots); ++i)
            if (all || i == given) kSlots[i].take(ports, backendServices);
        platform::fill(services, ports);
        for (std::size_t i = 0; i < std::size(kSlots); ++i) {
            auto& slot = kSlots[i];
            void* expected = slot.inServices((all || i == given) ? backendServices : beforeServices);
            EXPECT_EQ(slot.inServices(services), expected)
                << slot.name << " after giving " << (all ? "every port" : kSlots[given].name);
        }
        // These two are not in the table, and must survive even when every listed port is
        // replaced.
        EXPECT_EQ(services.defaults, beforeServices.defaults);
        EXPECT_EQ(services.mainQueue, beforeServices.mainQueue);
    }
}

}  // namespace
