/*
 * Gives desktop positions lasting uuids and works out which name belongs to each position. The
 * uuids come from a small JSON file, are merged with a list from elsewhere and filled up to the
 * number of desktops, then written back atomically. The name functions are pure: they match chosen
 * names, keyed by uuid, with the window manager's names, keyed by position, and tell renames made
 * by others from the names this side published. The last two convert between such lists and
 * NUL-separated bytes. Throughout, index i in one list means the same desktop as index i in the
 * others.
 */
#include "platform/x11/DesktopSlots.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSaveFile>

#include "platform/AsideName.h"
#include "platform/BoundedFile.h"

#include <nlohmann/json.hpp>

namespace platform::x11 {

// Checks the shape alone: 32 hex digits and four dashes. Both letter cases pass, and texts that
// differ only in case count as different uuids.
bool isUUID(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters: isxdigit is undefined for negative values, which a plain char can
        // hold.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

SlotsMerge mergeSlots(const std::vector<std::string>& known, const std::vector<std::string>& foreign,
                      std::size_t count, const std::function<std::string()>& newUUID) {
    SlotsMerge out;
    auto& uuids = out.uuids;
    std::set<std::string> used;
    // The tests run in this order so that a malformed uuid, or one over the limit, is not recorded
    // as used.
    auto take = [&](const std::string& uuid) {
        if (uuids.size() >= kMaxSlots || !isUUID(uuid) || !used.insert(uuid).second) return false;
        uuids.push_back(uuid);
        return true;
    };
    // Bad and repeated entries are skipped and the later ones move up. Known uuids beyond count
    // are kept, so a desktop that comes back finds its own again.
    for (auto& uuid : known) take(uuid);
    // The foreign list may add the positions after ours, up to the desktops there are.
    auto limit = std::min(count, kMaxSlots);
    // Each success adds one uuid, so i stays equal to the list's size; the first refusal stops the
    // loop, as later entries would land on wrong positions. With known [A], foreign [X, B, C] and
    // a count of 2, B is added and X and C are not.
    for (std::size_t i = uuids.size(); i < foreign.size() && i < limit; ++i)
        if (!take(foreign[i])) break;
    // Compared before new uuids are added, so those alone do not count as a difference. In the
    // example above [X, B, C] differs from [A, B], and the flag is set.
    out.ignoredForeign = !foreign.empty() && foreign != uuids;
    while (uuids.size() < limit) take(newUUID());
    return out;
}

std::optional<std::vector<std::string>> parseSlotsFile(std::string_view text) {
    // The last argument turns exceptions off: broken text gives a discarded value, which fails the
    // object test.
    auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!json.is_object() || json.size() != 1 || !json.contains("slots") || !json["slots"].is_array()) return std::nullopt;
    auto& list = json["slots"];
    if (list.size() > kMaxSlots) return std::nullopt;
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (auto& v : list) {
        if (!v.is_string()) return std::nullopt;
        auto uuid = v.get<std::string>();
        // Stricter than mergeSlots(): one bad or repeated entry rejects the whole file, since
        // dropping it would shift every later desktop.
        if (!isUUID(uuid) || !seen.insert(uuid).second) return std::nullopt;
        out.push_back(std::move(uuid));
    }
    return out;
}

std::string encodeSlotsFile(const std::vector<std::string>& uuids) { return nlohmann::json{{"slots", uuids}}.dump(2) + "\n"; }

SlotsFileRead readSlotsFile(const std::filesystem::path& path) {
    SlotsFileRead out;
    auto file = readBoundedFile(path, kMaxSlotsFileBytes);
    if (file.state == BoundedFile::State::missing) return out;
    // Set in advance for the two failures below; a missing file has returned already and counts as
    // no problem.
    out.state = SlotsFileRead::State::damaged;
    if (file.state == BoundedFile::State::unreadable) {
        out.problem = std::move(file.problem);
        return out;
    }
    auto uuids = parseSlotsFile(file.bytes);
    if (!uuids) {
        out.problem = "not a list of distinct desktop uuids";
        return out;
    }
    out.state = SlotsFileRead::State::read;
    out.uuids = std::move(*uuids);
    return out;
}

KeptAside keepSlotsFileAside(const std::filesystem::path& path) {
    KeptAside out;
    std::error_code ec;
    auto aside = asideName(path, ec);
    if (aside) std::filesystem::rename(path, *aside, ec);
    // Holds the error of either step, finding a name or renaming.
    if (ec) {
        out.problem = ec.message();
        return out;
    }
    out.aside = aside;
    return out;
}

bool writeSlotsFile(const std::filesystem::path& path, const std::vector<std::string>& uuids, std::string* problem) {
    auto report = [problem](std::string text) {
        if (problem) *problem = std::move(text);
        return false;
    };
    // Used for the folder steps. An exists() that fails counts as absent, and create_directories()
    // then reports the reason.
    std::error_code ec;
    auto folder = path.parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return report(ec.message());
        // Only a folder made here is narrowed to its owner; an existing one keeps its permissions.
        // A failure of this step is not reported.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    }
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly)) return report(file.errorString().toStdString());
    auto text = encodeSlotsFile(uuids);
    // Leaving before commit() drops the temporary, and the old file stays as it was.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        return report(file.errorString().toStdString());
    // The temporary is synced before it is renamed over the file.
    if (!file.commit()) return report(file.errorString().toStdString());
    // And the rename itself is made to last.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder does not change the result: the new content is in place
    // by then.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::vector<std::string> publishedNames(const std::vector<std::string>& uuids,
                                        const std::map<std::string, std::string, std::less<>>& chosen,
                                        const std::vector<std::string>& windowManagerNames,
                                        std::size_t count) {
    // Long enough for both lists: with a count of 2 and three window manager names, the third is
    // kept if it has text and dropped at the end if empty.
    std::vector<std::string> out(std::max(count, windowManagerNames.size()));
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A chosen name wins when it is not empty; otherwise the window manager's stands, or an
        // empty text where it has none.
        if (i < uuids.size())
            if (auto it = chosen.find(uuids[i]); it != chosen.end() && !it->second.empty()) {
                out[i] = it->second;
                continue;
            }
        if (i < windowManagerNames.size()) out[i] = windowManagerNames[i];
    }
    // Trailing empty names add nothing the window manager does not show already.
    while (out.size() > count && out.back().empty()) out.pop_back();
    return out;
}

// The list seen may hold names published from here, which must not pass for the window manager's.
// If "Mail" was chosen for the first desktop, whose earlier name was "One", then seeing ["Mail",
// "Two"] gives ["One", "Two"].
std::vector<std::string> windowManagerNamesAfter(const std::vector<std::string>& seen,
                                                 const std::vector<std::string>& uuids,
                                                 const std::map<std::string, std::string, std::less<>>& chosen,
                                                 const std::vector<std::string>& windowManagerNames) {
    std::vector<std::string> out(std::max(seen.size(), windowManagerNames.size()));
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::string earlier = i < windowManagerNames.size() ? windowManagerNames[i] : std::string();
        // A position missing from the list seen keeps the name known before.
        if (i >= seen.size()) {
            out[i] = earlier;
            continue;
        }
        bool ours = false;
        if (i < uuids.size())
            if (auto it = chosen.find(uuids[i]); it != chosen.end()) ours = !it->second.empty() && it->second == seen[i];
        out[i] = ours ? earlier : seen[i];
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> outsideRenames(const std::vector<std::string>& seen,
                                                                const std::vector<std::string>& published,
                                                                const std::vector<std::string>& windowManagerNames,
                                                                const std::vector<std::string>& uuids,
                                                                std::size_t count) {
    std::vector<std::pair<std::string, std::string>> out;
    // Bounded by the shortest list, so that seen, published and uuids can be indexed without
    // further checks.
    auto n = std::min({seen.size(), published.size(), uuids.size(), count});
    for (std::size_t i = 0; i < n; ++i) {
        // A rename is a name that is neither empty, nor the published one, nor the window
        // manager's own. With "Mail" published over "One", seeing "Post" is a rename, while seeing
        // "One" again is not.
        if (seen[i].empty() || seen[i] == published[i]) continue;
        if (i < windowManagerNames.size() && seen[i] == windowManagerNames[i]) continue;
        out.emplace_back(uuids[i], seen[i]);
    }
    return out;
}

std::vector<std::string> splitNulList(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> out;
    std::string current;
    for (auto b : bytes) {
        if (b == 0) {
            // An empty name is kept, as it holds a desktop's position: the bytes of "a", NUL, NUL,
            // "b" give three names, the second empty.
            out.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(b));
        }
    }
    // The last name may lack its NUL. When it has one, no extra empty name is added.
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

std::string joinNulList(const std::vector<std::string>& strings) {
    std::string out;
    for (auto& s : strings) {
        // A NUL inside a name would split it into two desktops' names.
        for (char c : s)
            if (c != '\0') out.push_back(c);
        // Each name gets its NUL, the last and the empty ones too, so splitNulList() gives the
        // same number of names back.
        out.push_back('\0');
    }
    return out;
}

}  // namespace platform::x11
