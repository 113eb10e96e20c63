#pragma once
// A property-list value: absent, boolean, integer, real, text, data, array or dictionary.
// Readers check shapes exactly; a boolean is never a number and a number never a boolean.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

class Value {
public:
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value, std::less<>>;

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t{i}) {}
    Value(std::int64_t i) : v_(i) {}
    // An integer has one representation per number: unsigned only above the signed range, so
    // the same number compares equal however it was made.
    // Built in the initializer: GCC 12 under the sanitizers misreads a later assignment as a
    // read of an uninitialized alternative.
    Value(std::uint64_t u) : v_(fromUnsigned(u)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Data d) : v_(std::move(d)) {}
    Value(Array a) : v_(std::move(a)) {}
    Value(Dictionary d) : v_(std::move(d)) {}

    bool isAbsent() const { return std::holds_alternative<std::monostate>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isInteger() const {
        return std::holds_alternative<std::int64_t>(v_) || std::holds_alternative<std::uint64_t>(v_);
    }
    bool isReal() const { return std::holds_alternative<double>(v_); }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isData() const { return std::holds_alternative<Data>(v_); }
    bool isArray() const { return std::holds_alternative<Array>(v_); }
    bool isDictionary() const { return std::holds_alternative<Dictionary>(v_); }

    // Typed readers: the value when it has that kind, nothing otherwise.
    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInt64() const;    // integers that fit a signed 64-bit value
    std::optional<std::uint64_t> asUInt64() const;  // non-negative integers
    std::optional<double> asDouble() const;         // any number
    // Pointers into the value: only on a value that outlives the statement, so a temporary (a
    // defaults read, say) cannot hand out a pointer that dangles at once.
    const std::string* asString() const& { return std::get_if<std::string>(&v_); }
    const Data* asData() const& { return std::get_if<Data>(&v_); }
    const Array* asArray() const& { return std::get_if<Array>(&v_); }
    const Dictionary* asDictionary() const& { return std::get_if<Dictionary>(&v_); }
    const std::string* asString() const&& = delete;
    const Data* asData() const&& = delete;
    const Array* asArray() const&& = delete;
    const Dictionary* asDictionary() const&& = delete;

    // Shape checks the readers of window-server and defaults answers need.
    bool isArrayOfDictionaries() const;
    bool isArrayOfStrings() const;
    bool isArrayOfNumbers() const;

    // Member of a dictionary; absent when this is not a dictionary or has no such key.
    // Of a temporary, the member is a copy, so chains like `defaults.object(key)["a"]` stay safe.
    const Value& operator[](std::string_view key) const&;
    Value operator[](std::string_view key) const&& { return (*this)[key]; }

    bool operator==(const Value& other) const = default;

    // Arrays and dictionaries nest at most this deep in anything read from text: far beyond any
    // real setting, and shallow enough that reading and writing never run out of stack.
    static constexpr int kMaxDepth = 512;
    // True when the JSON text's arrays and objects nest no deeper than maxDepth. A linear scan
    // that builds nothing, so a hostile text is refused before it is parsed.
    static bool nestingWithin(std::string_view jsonText, int maxDepth = kMaxDepth);

    // Plain JSON, as scenario files write values: {"data": "<base64>"} stands for data.
    static std::optional<Value> fromPlainJson(std::string_view text, std::string* error = nullptr);
    // Throws std::invalid_argument for {"data": TEXT} whose TEXT is not base64, and for nesting
    // deeper than kMaxDepth.
    static Value fromPlainJson(const nlohmann::json& json);
    nlohmann::json toPlainJson() const;

    // The lossless form the defaults files keep: every kind survives a round trip.
    nlohmann::json toStorageJson() const;
    // Nothing for a malformed tag or nesting deeper than kMaxDepth.
    static std::optional<Value> fromStorageJson(const nlohmann::json& json);

    std::string debugDescription() const;

private:
    static Value fromPlainJson(const nlohmann::json& json, int depth);
    static std::optional<Value> fromStorageJson(const nlohmann::json& json, int depth);
    using Storage = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string,
                                 Data, Array, Dictionary>;
    static Storage fromUnsigned(std::uint64_t u) {
        if (u <= static_cast<std::uint64_t>(INT64_MAX))
            return Storage(std::in_place_type<std::int64_t>, static_cast<std::int64_t>(u));
        return Storage(std::in_place_type<std::uint64_t>, u);
    }
    Storage v_;
};

std::string base64Encode(const Value::Data& data);
std::optional<Value::Data> base64Decode(std::string_view text);

}  // namespace platform
