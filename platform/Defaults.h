#pragma once
// The user defaults: domains of key -> Value. The program reads and writes its own domain and
// may read other domains (the legacy migration).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Value.h"

namespace platform {

class SystemLog;

class Defaults {
public:
    virtual ~Defaults() = default;

    // The program's own domain.
    Value object(std::string_view key) const { return appValue(key, programDomain()); }
    void set(std::string_view key, Value value) { setAppValue(key, std::move(value), programDomain()); }

    // Any domain. copyKeyList answers with an array of texts, or absent when the domain has
    // no stored keys (as the preferences system does).
    virtual Value keyList(std::string_view domain) const = 0;
    virtual Value appValue(std::string_view key, std::string_view domain) const = 0;
    virtual void setAppValue(std::string_view key, Value value, std::string_view domain) = 0;

    virtual std::string programDomain() const = 0;

    // Returns once every change made so far is stored (or has failed and been reported).
    virtual void flush() {}

    // Holds file writes back while a run of passing changes goes by (a value switched through
    // several settings and back): readers see every change at once, and when the last hold
    // ends each changed domain is written once, or not at all when it ends as it is stored.
    // A process that dies during a hold keeps the file as it was before the hold.
    class WriteHold {
    public:
        explicit WriteHold(Defaults& defaults) : defaults_(defaults) { defaults_.holdWrites(); }
        ~WriteHold() { defaults_.releaseWrites(); }
        WriteHold(const WriteHold&) = delete;
        WriteHold& operator=(const WriteHold&) = delete;

    private:
        Defaults& defaults_;
    };
    virtual void holdWrites() {}
    virtual void releaseWrites() {}

    // Changes whenever a value of the program's domain changes (never when a set leaves it as
    // it was), so a reader can keep a decode of a stored value and trust it while this holds.
    // Cheap enough to read on every access.
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

protected:
    void bumpGeneration() { generation_.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<std::uint64_t> generation_{0};
};

// Domains in memory: tests and simulator runs without a defaults directory.
class MemoryDefaults : public Defaults {
public:
    explicit MemoryDefaults(std::string programDomain) : domain_(std::move(programDomain)) {}
    Value keyList(std::string_view domain) const override;
    Value appValue(std::string_view key, std::string_view domain) const override;
    void setAppValue(std::string_view key, Value value, std::string_view domain) override;
    std::string programDomain() const override { return domain_; }

private:
    std::string domain_;
    std::map<std::string, Value::Dictionary, std::less<>> domains_;
};

// What one domain's file holds, read without trusting it.
struct DomainFile {
    enum class State { missing, read, unreadable };
    State state = State::missing;
    Value::Dictionary values;               // the values that could be decoded
    std::set<std::string> undecodableKeys;  // keys whose values could not
    std::string problem;                    // why the file is unreadable
};

// Only a regular file of at most maxBytes is read, without blocking; its arrays and objects
// may nest at most Value::kMaxDepth deep, and it must be a dictionary.
DomainFile readDomainFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

// One JSON file per domain, DIR/<domain>.json. Readers see a change at once; the file is
// written by one writer thread, in order, later changes of a domain replacing one not yet
// written, each write atomic (a temporary file beside it, renamed over it, the directory
// synced). A file that is a symbolic link stays one: the file it leads to is replaced, in its
// own folder. A missing DIR is made with mode 0700. The program's own file, when it cannot be
// read at all, counts as an empty domain, is logged once and is renamed aside, never
// overwritten in place (when it cannot be moved aside, this run's changes stay in memory);
// a value in it that cannot be
// decoded is dropped, the file being kept aside before the first write without it. Other
// domains are only read: a file or value that cannot be read there is skipped silently.
class FileDefaults : public Defaults {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

    FileDefaults(std::filesystem::path directory, std::string programDomain, SystemLog* log);
    ~FileDefaults() override;
    FileDefaults(const FileDefaults&) = delete;
    FileDefaults& operator=(const FileDefaults&) = delete;

    Value keyList(std::string_view domain) const override;
    Value appValue(std::string_view key, std::string_view domain) const override;
    void setAppValue(std::string_view key, Value value, std::string_view domain) override;
    std::string programDomain() const override { return domain_; }
    // Waits for the writer, then logs the writes that failed (once per domain until one
    // succeeds again).
    void flush() override;
    void holdWrites() override;
    void releaseWrites() override;

    std::filesystem::path fileFor(std::string_view domain) const;
    // The standard location: $XDG_CONFIG_HOME/zonelet, else ~/.config/zonelet; none without
    // a home (the settings then live in memory).
    static std::optional<std::filesystem::path> standardDirectory();
    // Writes one domain whole, now, on the calling thread; the reason when it could not be
    // written (the old file then untouched), nothing on success.
    std::optional<std::string> write(std::string_view domain, const Value::Dictionary& contents) const;

private:
    struct Loaded {
        Value::Dictionary values;
        std::set<std::string, std::less<>> undecodableKeys;  // other domains: listed, without a value
        bool keepAsideBeforeWriting = false;    // the program's file lost values when read
        bool writable = true;
        // What the file holds once the writer is done: the values read or last handed to the
        // writer; none after a write failed (the file's contents are then not known).
        std::optional<Value::Dictionary> stored;
    };
    Loaded& load(std::string_view domain) const;
    void keepAside(std::string_view domain, Loaded& loaded);
    static void removeStaleTemporaries(const std::filesystem::path& dir, const std::string& file);
    void enqueue(std::string_view domain, Value::Dictionary contents);
    void writerLoop();
    void reportResults();

    std::filesystem::path dir_;
    std::string domain_;
    SystemLog* log_;
    mutable std::map<std::string, Loaded, std::less<>> cache_;
    std::set<std::string, std::less<>> failingDomains_;  // logged, not yet written since
    int holds_ = 0;
    std::set<std::string, std::less<>> heldDomains_;  // changed during the holds

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::string> order_;
    std::map<std::string, Value::Dictionary, std::less<>> pending_;
    std::vector<std::pair<std::string, std::optional<std::string>>> results_;
    bool busy_ = false, stopping_ = false;
    std::thread writer_;
};

}  // namespace platform
