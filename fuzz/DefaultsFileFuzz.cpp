// The defaults file loader: any bytes in the program's file load (or are refused) without harm;
// a refused file is kept aside byte for byte and logged once; an accepted one stays untouched
// until written; and a write afterwards reads back.

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/SystemLog.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kDomain = "app.zonelet";

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path& directory() {
    static fs::path dir = [] {
        std::string name = (fs::temp_directory_path() / "zonelet-fuzz-defaults-XXXXXX").string();
        if (!::mkdtemp(name.data())) std::abort();
        // Gone again when the run ends (its own copy of the name: the path above is destroyed
        // before this runs).
        static const std::string* scratch = new std::string(name);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(*scratch, ec);
        });
        return fs::path(name);
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto dir = directory();
    for (auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    auto file = dir / (std::string(kDomain) + ".json");
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;

    platform::VirtualClock clock;
    platform::SystemLog log(clock, "fuzz", false);
    {
        platform::FileDefaults defaults(dir, kDomain, &log);
        auto keys = defaults.keyList(kDomain);
        fuzzing::check(keys.isAbsent() || keys.isArrayOfStrings(), "the key list is not a list of texts");
        auto aside = file;
        aside += ".unreadable";
        if (fs::exists(aside)) {
            fuzzing::check(readAll(aside) == bytes, "the file kept aside is not the file as it was");
            fuzzing::check(log.entries().size() == 1, "a refused file is not logged exactly once");
            fuzzing::check(keys.isAbsent(), "a refused file left values behind");
        } else {
            fuzzing::check(log.entries().empty(), "an accepted file was logged");
            fuzzing::check(readAll(file) == bytes, "reading changed the file");
        }
        defaults.set("FuzzMarker", platform::Value(std::int64_t{1}));
        defaults.flush();
    }
    platform::FileDefaults again(dir, kDomain, &log);
    fuzzing::check(again.object("FuzzMarker") == platform::Value(std::int64_t{1}), "a write did not read back");
    return 0;
}
