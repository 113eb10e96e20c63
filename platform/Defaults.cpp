#include "platform/Defaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <nlohmann/json.hpp>

#include "platform/SystemLog.h"

namespace platform {

namespace {
Value keysOf(const Value::Dictionary& d) {
    if (d.empty()) return Value();
    Value::Array keys;
    for (auto& [k, v] : d) keys.emplace_back(k);
    return Value(std::move(keys));
}

Value lookup(const Value::Dictionary& d, std::string_view key) {
    auto it = d.find(key);
    return it == d.end() ? Value() : it->second;
}

// True when the dictionary changed.
bool store(Value::Dictionary& d, std::string_view key, Value value) {
    auto it = d.find(key);
    if (value.isAbsent()) {
        if (it == d.end()) return false;
        d.erase(it);
        return true;
    }
    if (it != d.end()) {
        if (it->second == value) return false;
        it->second = std::move(value);
        return true;
    }
    d.emplace(std::string(key), std::move(value));
    return true;
}

void syncDirectory(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

Value MemoryDefaults::keyList(std::string_view domain) const {
    auto it = domains_.find(domain);
    return it == domains_.end() ? Value() : keysOf(it->second);
}

Value MemoryDefaults::appValue(std::string_view key, std::string_view domain) const {
    auto it = domains_.find(domain);
    return it == domains_.end() ? Value() : lookup(it->second, key);
}

void MemoryDefaults::setAppValue(std::string_view key, Value value, std::string_view domain) {
    auto it = domains_.find(domain);
    if (it == domains_.end()) it = domains_.emplace(std::string(domain), Value::Dictionary{}).first;
    if (store(it->second, key, std::move(value)) && domain == domain_) bumpGeneration();
}

FileDefaults::FileDefaults(std::filesystem::path directory, std::string programDomain, SystemLog* log)
    : dir_(std::move(directory)), domain_(std::move(programDomain)), log_(log) {}

std::filesystem::path FileDefaults::standardDirectory() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "zonelet";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".config" / "zonelet";
}

std::filesystem::path FileDefaults::fileFor(std::string_view domain) const {
    return dir_ / (std::string(domain) + ".json");
}

const Value::Dictionary& FileDefaults::load(std::string_view domain) const {
    if (auto it = cache_.find(domain); it != cache_.end()) return it->second;
    auto& slot = cache_[std::string(domain)];
    auto path = fileFor(domain);
    QFile file(QString::fromStdString(path.string()));
    if (!file.exists()) return slot;
    std::string problem;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString().toStdString();
    } else {
        auto bytes = file.readAll();
        file.close();
        try {
            auto json = nlohmann::json::parse(bytes.begin(), bytes.end());
            auto value = Value::fromStorageJson(json);
            if (value && value->isDictionary()) {
                slot = *value->asDictionary();
                return slot;
            }
            problem = "not a dictionary of values";
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
    }
    // Keep the unreadable file for the user, beside the place the next write goes to.
    auto aside = path;
    aside += ".unreadable";
    for (int n = 1; std::filesystem::exists(aside); ++n) {
        aside = path;
        aside += ".unreadable-" + std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    // A file that could not be moved aside stays as it is: this run keeps its settings in memory.
    if (ec) readOnly_.insert(std::string(domain));
    if (log_)
        log_->log("defaults: " + path.string() + " is unreadable (" + problem + "); " +
                  (ec ? "could not move it aside: " + ec.message()
                      : "kept aside as " + aside.string()) +
                  "; starting from empty settings");
    return slot;
}

bool FileDefaults::write(std::string_view domain, const Value::Dictionary& contents) const {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    auto path = fileFor(domain);
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly)) return false;
    auto text = Value(contents).toStorageJson().dump(2) + "\n";
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) return false;
    syncDirectory(dir_);
    return true;
}

Value FileDefaults::keyList(std::string_view domain) const { return keysOf(load(domain)); }

Value FileDefaults::appValue(std::string_view key, std::string_view domain) const {
    return lookup(load(domain), key);
}

void FileDefaults::setAppValue(std::string_view key, Value value, std::string_view domain) {
    load(domain);
    auto& contents = cache_[std::string(domain)];
    auto updated = contents;
    if (!store(updated, key, std::move(value))) return;  // unchanged: the file stays untouched
    if (domain == domain_) bumpGeneration();
    if (readOnly_.count(domain) == 0 && !write(domain, updated)) {
        if (log_) log_->log("defaults: could not write " + fileFor(domain).string());
        // The value still holds for this run; the file keeps its last good contents.
    }
    contents = std::move(updated);
}

}  // namespace platform
