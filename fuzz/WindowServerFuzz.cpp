// Window-server answers made up by the fuzzer reach the program where it asks: the registry
// reload, the direct switch, the Mission Control poll and the label re-pinning. The input is a
// JSON array of answers, dealt out in turn to the display list, the window list and the
// window-Spaces queries; the program must take any of them without harm.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AppContext.h"
#include "FuzzSupport.h"
#include "MissionControlWatcher.h"
#include "SpaceManager.h"
#include "SpaceSignWindowController.h"
#include "platform/sim/World.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = platform::Value::fromPlainJson(text);
    if (!parsed) return 0;
    platform::Value::Array answers;
    if (auto* list = parsed->asArray()) answers = *list;
    else answers.push_back(*parsed);
    if (answers.size() > 64) answers.resize(64);

    sim::World world;
    world.desktop.addDisplay("Display", 1440, 900);
    for (int i = 0; i < 3; ++i) world.desktop.addSpace(0);
    world.desktop.trusted = false;  // switching goes straight to the window server
    auto& server = world.windowServer;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        auto& queue = i % 3 == 0 ? server.displaySpacesAnswers
                                 : (i % 3 == 1 ? server.windowListAnswers : server.spacesForWindowsAnswers);
        queue.push_back(answers[i]);
    }
    {
        zonelet::AppContext context(world.services());
        auto& manager = zonelet::SpaceManager::shared();
        manager.reload();
        zonelet::MissionControlWatcher::shared().start();
        zonelet::SpaceSignWindowController signs;
        world.queue.runUntilIdle();
        for (auto& space : manager.ordinarySpaces()) {
            manager.switchTo(space);
            world.runFor(0.5);
        }
        world.runFor(5.5);  // the Mission Control polls and a binding check
    }
    return 0;
}
