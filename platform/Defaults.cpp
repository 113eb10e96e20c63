#include "platform/Defaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/AsideName.h"
#include "platform/BoundedFile.h"
#include "platform/SystemLog.h"
#include "platform/XdgDirectories.h"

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

std::string errnoText(int error) { return std::strerror(error); }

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


namespace {
// Where a write of `path` lands: the file itself, or for a symbolic link (a dotfiles setup) the
// file at the end of its chain of links, so that the links stay links.
std::optional<std::filesystem::path> writeTarget(const std::filesystem::path& path, std::error_code& ec) {
    auto target = path;
    for (int hops = 0; hops < 40; ++hops) {
        auto status = std::filesystem::symlink_status(target, ec);
        if (status.type() != std::filesystem::file_type::symlink) {
            ec.clear();  // no file there yet is fine: the write makes it
            return target;
        }
        auto next = std::filesystem::read_symlink(target, ec);
        if (ec) return std::nullopt;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return std::nullopt;
}

// The temporary files writes use are named <file>.XXXXXX (mkstemp's six characters).
bool isTemporaryOf(const std::string& name, const std::string& file) {
    if (name.size() != file.size() + 7 || name.compare(0, file.size(), file) != 0 || name[file.size()] != '.')
        return false;
    for (std::size_t i = file.size() + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}
}  // namespace

DomainFile readDomainFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    DomainFile result;
    auto file = readBoundedFile(path, maxBytes);
    if (file.state == BoundedFile::State::missing) return result;
    result.state = DomainFile::State::unreadable;
    if (file.state == BoundedFile::State::unreadable) {
        result.problem = std::move(file.problem);
        return result;
    }
    const std::string& bytes = file.bytes;
    if (!Value::nestingWithin(bytes)) {
        result.problem = "nested deeper than " + std::to_string(Value::kMaxDepth) + " levels";
        return result;
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::exception& e) {
        result.problem = e.what();
        return result;
    }
    // A domain whose only key reads like a storage tag is written wrapped in "$dict".
    const nlohmann::json* members = &json;
    if (json.is_object() && json.size() == 1) {
        auto& key = json.begin().key();
        if (key == "$dict" && json.begin()->is_object()) members = &*json.begin();
        else if (key == "$data" || key == "$real") members = nullptr;
    }
    if (!members || !members->is_object()) {
        result.problem = "not a dictionary of values";
        return result;
    }
    result.state = DomainFile::State::read;
    for (auto& [key, stored] : members->items()) {
        if (auto value = Value::fromStorageJson(stored)) result.values.emplace(key, std::move(*value));
        else result.undecodableKeys.insert(key);
    }
    return result;
}

FileDefaults::FileDefaults(std::filesystem::path directory, std::string programDomain, SystemLog* log)
    : dir_(std::move(directory)), domain_(std::move(programDomain)), log_(log) {
    removeStaleTemporaries(dir_, fileFor(domain_).filename().string());
    // Writes through a link leave their temporaries beside the link's target.
    std::error_code ec;
    if (auto target = writeTarget(fileFor(domain_), ec); target && *target != fileFor(domain_))
        removeStaleTemporaries(target->parent_path(), target->filename().string());
    writer_ = std::thread([this] { writerLoop(); });
}

FileDefaults::~FileDefaults() {
    flush();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

// A write killed part-way leaves its temporary file behind; nothing else will ever use it.
void FileDefaults::removeStaleTemporaries(const std::filesystem::path& dir, const std::string& file) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        if (!isTemporaryOf(it->path().filename().string(), file)) continue;
        std::error_code typeError;
        if (it->symlink_status(typeError).type() != std::filesystem::file_type::regular) continue;
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

std::optional<std::filesystem::path> FileDefaults::standardDirectory() {
    if (auto config = xdg::configHome()) return *config / "zonelet";
    return std::nullopt;
}

std::filesystem::path FileDefaults::fileFor(std::string_view domain) const {
    return dir_ / (std::string(domain) + ".json");
}

FileDefaults::Loaded& FileDefaults::load(std::string_view domain) const {
    if (auto it = cache_.find(domain); it != cache_.end()) return it->second;
    auto& slot = cache_[std::string(domain)];
    auto path = fileFor(domain);
    auto file = readDomainFile(path, kMaxFileBytes);
    slot.values = std::move(file.values);
    if (file.state != DomainFile::State::unreadable) slot.stored = slot.values;
    const bool own = domain == domain_;
    if (!own) {
        // Someone else's settings: read what can be read, change nothing, say nothing.
        slot.undecodableKeys.insert(file.undecodableKeys.begin(), file.undecodableKeys.end());
        return slot;
    }
    if (file.state == DomainFile::State::read) {
        slot.keepAsideBeforeWriting = !file.undecodableKeys.empty();
        return slot;
    }
    if (file.state == DomainFile::State::missing) return slot;
    // Keep the unreadable file for the user, beside the place the next write goes to.
    std::error_code ec;
    auto aside = asideName(path, ec);
    if (aside) std::filesystem::rename(path, *aside, ec);
    // A file that could not be moved aside stays as it is: this run keeps its settings in memory.
    if (ec) slot.writable = false;
    if (log_)
        log_->log("[Zonelet] defaults: " + path.string() + " is unreadable (" + file.problem + "); " +
                  (ec ? "could not move it aside (" + ec.message() + "); its changes stay in memory"
                      : "kept aside as " + aside->string() + "; starting from empty settings"));
    return slot;
}

// The file holds values this run could not decode: before they are written away, the file as it
// was goes aside (a second name for the same bytes, so nothing is copied or lost).
void FileDefaults::keepAside(std::string_view domain, Loaded& loaded) {
    loaded.keepAsideBeforeWriting = false;
    auto path = fileFor(domain);
    std::error_code ec;
    auto aside = asideName(path, ec);
    // The bytes are the ones at the end of a link: the write replaces those.
    auto source = aside ? writeTarget(path, ec) : std::nullopt;
    if (source) {
        std::filesystem::create_hard_link(*source, *aside, ec);
        if (ec) {
            ec.clear();
            std::filesystem::copy_file(*source, *aside, ec);
        }
    }
    if (ec) {
        // Writing now would lose the values that could not be read: this run keeps its
        // settings in memory instead.
        loaded.writable = false;
        if (log_)
            log_->log("[Zonelet] defaults: " + path.string() + " holds values that could not be read, and " +
                      "could not be kept aside (" + ec.message() + "); its changes stay in memory");
        return;
    }
    if (log_)
        log_->log("[Zonelet] defaults: " + path.string() + " holds values that could not be read; kept as " +
                  aside->string() + " before writing it without them");
}

std::optional<std::string> FileDefaults::write(std::string_view domain, const Value::Dictionary& contents) const {
    std::string text;
    try {
        text = Value(contents).toStorageJson().dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return std::string(e.what());  // text that is not UTF-8, say
    }
    // Missing folders are made the user's alone; one that cannot be made fails the write below.
    xdg::createPrivateDirectories(dir_);
    std::error_code ec;
    auto target = writeTarget(fileFor(domain), ec);
    if (!target) return ec.message();
    // A link's target is replaced in its own folder, so that the rename stays on one file system.
    const auto& path = *target;
    std::string temporary = path.string() + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return errnoText(errno);
    auto fail = [&](int error) -> std::optional<std::string> {
        ::close(fd);
        ::unlink(temporary.c_str());
        return errnoText(error);
    };
    // A replaced file keeps its permissions; a new one is the user's alone.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    std::size_t done = 0;
    while (done < text.size()) {
        auto n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return errnoText(error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return errnoText(error);
    }
    syncDirectory(path.parent_path());
    return std::nullopt;
}

void FileDefaults::enqueue(std::string_view domain, Value::Dictionary contents) {
    {
        std::lock_guard lock(mutex_);
        auto [it, fresh] = pending_.insert_or_assign(std::string(domain), std::move(contents));
        if (fresh) order_.push_back(it->first);
    }
    wake_.notify_one();
}

void FileDefaults::writerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !order_.empty(); });
        if (order_.empty()) return;  // stopping, nothing left
        auto domain = std::move(order_.front());
        order_.pop_front();
        auto node = pending_.extract(domain);
        busy_ = true;
        lock.unlock();
        auto problem = write(domain, node.mapped());
        lock.lock();
        results_.emplace_back(std::move(domain), std::move(problem));
        busy_ = false;
        if (order_.empty()) idle_.notify_all();
    }
}

void FileDefaults::flush() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return order_.empty() && !busy_; });
    }
    reportResults();
}

// On the thread that uses the defaults, so log lines keep that thread's order and clock.
void FileDefaults::reportResults() {
    std::vector<std::pair<std::string, std::optional<std::string>>> results;
    {
        std::lock_guard lock(mutex_);
        results.swap(results_);
    }
    for (auto& [domain, problem] : results) {
        if (!problem) {
            failingDomains_.erase(domain);
            continue;
        }
        if (auto it = cache_.find(domain); it != cache_.end()) it->second.stored.reset();
        if (!failingDomains_.insert(domain).second) continue;
        // The value still holds for this run; the file keeps its last good contents.
        if (log_) log_->log("[Zonelet] defaults: could not write " + fileFor(domain).string() + " (" + *problem + ")");
    }
}

Value FileDefaults::keyList(std::string_view domain) const {
    auto& loaded = load(domain);
    if (loaded.undecodableKeys.empty()) return keysOf(loaded.values);
    std::set<std::string> keys(loaded.undecodableKeys.begin(), loaded.undecodableKeys.end());
    for (auto& [k, v] : loaded.values) keys.insert(k);
    return Value(Value::Array(keys.begin(), keys.end()));
}

Value FileDefaults::appValue(std::string_view key, std::string_view domain) const {
    return lookup(load(domain).values, key);
}

void FileDefaults::setAppValue(std::string_view key, Value value, std::string_view domain) {
    reportResults();
    auto& loaded = load(domain);
    if (!store(loaded.values, key, std::move(value))) return;  // unchanged: the file stays untouched
    if (auto it = loaded.undecodableKeys.find(key); it != loaded.undecodableKeys.end()) loaded.undecodableKeys.erase(it);
    if (domain == domain_) bumpGeneration();
    if (loaded.keepAsideBeforeWriting) keepAside(domain, loaded);
    if (!loaded.writable) return;
    if (holds_ > 0) {
        heldDomains_.emplace(domain);
        return;
    }
    loaded.stored = loaded.values;
    enqueue(domain, loaded.values);
}

void FileDefaults::holdWrites() { ++holds_; }

void FileDefaults::releaseWrites() {
    if (holds_ == 0 || --holds_ > 0) return;
    reportResults();
    for (auto& domain : heldDomains_) {
        auto& loaded = load(domain);
        if (!loaded.writable || loaded.stored == loaded.values) continue;  // back as it was
        loaded.stored = loaded.values;
        enqueue(domain, loaded.values);
    }
    heldDomains_.clear();
}

}  // namespace platform
