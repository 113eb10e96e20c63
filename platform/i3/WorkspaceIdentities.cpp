// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/i3/WorkspaceIdentities.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <charconv>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/x11/DesktopSlots.h"

namespace platform::i3 {

namespace {
// A list of a few dozen workspaces; anything larger is not ours.
constexpr qint64 kMaxFileBytes = 1 << 20;
}  // namespace

// Hands out one uuid per workspace number or name from two maps, which read() fills once at
// construction. A lookup that misses calls newUUID_, stores the result and has write() put both
// maps on disk before returning. The returned references point into the maps; entries are not
// erased here and std::map does not move its nodes, so they hold for the object's life. Without a
// file_ the same lookups work in memory, and read() itself clears file_ when the path cannot serve
// as one.
WorkspaceIdentities::WorkspaceIdentities(std::optional<std::filesystem::path> file,
                                         std::function<std::string()> newUUID,
                                         std::function<void(const std::string&)> log)
    : file_(std::move(file)), newUUID_(std::move(newUUID)), log_(std::move(log)) {
    read();
}

const std::string& WorkspaceIdentities::forNumber(int num) {
    auto it = numbers_.find(num);
    if (it != numbers_.end()) return it->second;
    auto& uuid = numbers_.emplace(num, newUUID_()).first->second;
    write();
    return uuid;
}

const std::string& WorkspaceIdentities::forName(std::string_view name) {
    // The map's transparent std::less<> compares the view directly; a std::string is built only on
    // a miss.
    auto it = names_.find(name);
    if (it != names_.end()) return it->second;
    auto& uuid = names_.emplace(std::string(name), newUUID_()).first->second;
    write();
    return uuid;
}

void WorkspaceIdentities::read() {
    if (!file_) return;
    QFileInfo info(QString::fromStdString(file_->string()));
    if (!info.exists()) return;
    // Moving the file away frees its path, so the next write() does not replace contents that
    // could not be understood.
    auto unreadable = [&](const std::string& why) {
        auto aside = file_->string() + ".unreadable";
        std::error_code ec;
        std::filesystem::rename(*file_, aside, ec);
        if (log_)
            log_("workspace identities: " + file_->string() + " " + why + "; kept aside as " + aside +
                 ", workspaces get new uuids");
    };
    // Something like a directory is left where it is; with file_ cleared, write() does nothing
    // from here on.
    if (!info.isFile()) {
        if (log_) log_("workspace identities: " + file_->string() + " is not a regular file; not used");
        file_.reset();
        return;
    }
    // Checked before readAll(), so an oversized file is not loaded; exactly 1048576 bytes still
    // passes.
    if (info.size() > kMaxFileBytes) return unreadable("is too large");
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly)) return unreadable("cannot be opened");
    auto bytes = f.readAll();
    // With exceptions turned off, bad JSON, an empty file included, comes back as a discarded
    // value.
    auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return unreadable("is not a JSON object");
    // Shared by both sections: numbers are read first, so a uuid found in both stays with the
    // number.
    std::set<std::string> used;
    // An entry that is not a uuid, or one given twice, is dropped: two workspaces never share one.
    auto take = [&](const nlohmann::json& value) -> std::optional<std::string> {
        if (!value.is_string()) return std::nullopt;
        auto uuid = value.get<std::string>();
        if (!x11::isUUID(uuid) || !used.insert(uuid).second) return std::nullopt;
        return uuid;
    };
    if (auto numbers = json.find("numbers"); numbers != json.end() && numbers->is_object())
        for (auto& [key, value] : numbers->items()) {
            int num = -1;
            auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), num);
            // The whole key must be a number: "3" gives 3, "3a" stops early, "-1" is negative and
            // "99999999999" overflows, so the last three are skipped.
            if (ec != std::errc() || end != key.data() + key.size() || num < 0) continue;
            if (auto uuid = take(value)) numbers_.emplace(num, *uuid);
        }
    if (auto names = json.find("names"); names != json.end() && names->is_object())
        for (auto& [key, value] : names->items())
            if (auto uuid = take(value)) names_.emplace(key, *uuid);
}

void WorkspaceIdentities::write() {
    if (!file_) return;
    nlohmann::json numbers = nlohmann::json::object();
    for (auto& [num, uuid] : numbers_) numbers[std::to_string(num)] = uuid;
    nlohmann::json names = nlohmann::json::object();
    for (auto& [name, uuid] : names_) names[name] = uuid;
    // A name that is not valid UTF-8 is written with replacement characters rather than lost.
    auto text = nlohmann::json{{"numbers", numbers}, {"names", names}}.dump(2, ' ', false,
                                                                            nlohmann::json::error_handler_t::replace) +
                "\n";
    std::error_code ec;
    std::filesystem::create_directories(file_->parent_path(), ec);
    // QSaveFile replaces the old file only at commit(), and a short write never gets that far, so
    // a failure leaves the old contents whole.
    QSaveFile out(QString::fromStdString(file_->string()));
    bool ok = out.open(QIODevice::WriteOnly) && out.write(text.data(), static_cast<qint64>(text.size())) ==
                                                     static_cast<qint64>(text.size()) &&
              out.commit();
    // Logs the first failure of a run; a success rearms it. Each write holds the full maps, so a
    // later one also saves uuids that failed before.
    if (!ok && !writeFailed_ && log_)
        log_("workspace identities: cannot write " + file_->string() + "; new workspace uuids last this session only");
    writeFailed_ = !ok;
}

}  // namespace platform::i3
