#include "platform/qt/RuntimeDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace platform::qt {

RuntimeDirectory::RuntimeDirectory() {
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) return;
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // mkdtemp makes a unique directory only this user can enter (mode 0700), as Qt requires.
    std::string pattern = (base / "zonelet-runtime-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return;  // Qt falls back to its own default and says so
    created_ = buffer.data();
    ::setenv("XDG_RUNTIME_DIR", created_.c_str(), 1);
}

RuntimeDirectory::~RuntimeDirectory() {
    if (created_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(created_, ec);
}

}  // namespace platform::qt
