#pragma once
// The user defaults: domains of key -> Value. The program reads and writes its own domain and
// may read other domains (the legacy migration).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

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

// One JSON file per domain, DIR/<domain>.json, written atomically on every change. A file that
// cannot be read counts as an empty domain, is logged once and is renamed aside, never
// overwritten in place.
class FileDefaults : public Defaults {
public:
    FileDefaults(std::filesystem::path directory, std::string programDomain, SystemLog* log);
    Value keyList(std::string_view domain) const override;
    Value appValue(std::string_view key, std::string_view domain) const override;
    void setAppValue(std::string_view key, Value value, std::string_view domain) override;
    std::string programDomain() const override { return domain_; }

    std::filesystem::path fileFor(std::string_view domain) const;
    // The standard location: $XDG_CONFIG_HOME/zonelet, else ~/.config/zonelet.
    static std::filesystem::path standardDirectory();
    // Writes one domain whole; false (and the old file untouched) when it could not be written.
    bool write(std::string_view domain, const Value::Dictionary& contents) const;

private:
    const Value::Dictionary& load(std::string_view domain) const;

    std::filesystem::path dir_;
    std::string domain_;
    SystemLog* log_;
    mutable std::map<std::string, Value::Dictionary, std::less<>> cache_;
    mutable std::set<std::string, std::less<>> readOnly_;
};

}  // namespace platform
