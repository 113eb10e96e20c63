#pragma once

#include <utility>

#include "platform/Value.h"

namespace platform {

// The main bundle's information dictionary.
class BundleInfo {
public:
    virtual ~BundleInfo() = default;
    virtual const Value::Dictionary& infoDictionary() const = 0;
    // The value stored under `key`; absent when there is none. Lives as long as this object.
    const Value& infoValue(std::string_view key) const {
        static const Value absent;
        auto& info = infoDictionary();
        auto it = info.find(key);
        return it == info.end() ? absent : it->second;
    }
};

// A fixed dictionary.
class StaticBundleInfo : public BundleInfo {
public:
    explicit StaticBundleInfo(Value::Dictionary info) : info_(std::move(info)) {}
    const Value::Dictionary& infoDictionary() const override { return info_; }

    // The program's own: "CFBundleShortVersionString" from the project version and
    // "ZoneletBuildDate" from the build.
    static StaticBundleInfo program();

private:
    Value::Dictionary info_;
};

}  // namespace platform
