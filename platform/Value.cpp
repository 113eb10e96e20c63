/*
 * Reads typed values out of a variant and converts them to and from two JSON forms. The plain form
 * is for reading and writing by hand and loses some kinds; the storage form marks what JSON cannot
 * express with one-member tag objects, which its reader undoes. Both readers recurse with a depth
 * count, and they differ on bad input: the plain one throws, or reports through its text overload,
 * while the storage one returns nothing.
 */
#include "platform/Value.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <QByteArray>
#include <nlohmann/json.hpp>

namespace platform {

namespace {
// A single shared absent value, so that a failed lookup can still return a reference and lookups
// can be chained.
const Value kAbsent;

// Storage tags. A dictionary that would read as a tag is wrapped, so no value is ambiguous.
constexpr const char* kDataTag = "$data";
constexpr const char* kRealTag = "$real";
constexpr const char* kDictTag = "$dict";

// Only a dictionary of exactly one member can be mistaken for a tag; with a second member the
// reader takes it as an ordinary dictionary.
bool looksLikeTag(const Value::Dictionary& d) {
    return d.size() == 1 && (d.begin()->first == kDataTag || d.begin()->first == kRealTag ||
                             d.begin()->first == kDictTag);
}
}  // namespace

std::optional<bool> Value::asBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return std::nullopt;
}

std::optional<std::int64_t> Value::asInt64() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    if (auto* u = std::get_if<std::uint64_t>(&v_)) {
        if (*u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(*u);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> Value::asUInt64() const {
    if (auto* u = std::get_if<std::uint64_t>(&v_)) return *u;
    if (auto* i = std::get_if<std::int64_t>(&v_)) {
        // A negative number gives nothing, since the cast would wrap: -1 would become
        // 18446744073709551615.
        if (*i >= 0) return static_cast<std::uint64_t>(*i);
    }
    return std::nullopt;
}

std::optional<double> Value::asDouble() const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    // Integers beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.
    if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (auto* u = std::get_if<std::uint64_t>(&v_)) return static_cast<double>(*u);
    return std::nullopt;
}

// An empty array passes this check and the two below, as no element contradicts it; callers that
// need an element must test for one.
bool Value::isArrayOfDictionaries() const {
    auto* a = asArray();
    if (!a) return false;
    for (auto& e : *a)
        if (!e.isDictionary()) return false;
    return true;
}

bool Value::isArrayOfStrings() const {
    auto* a = asArray();
    if (!a) return false;
    for (auto& e : *a)
        if (!e.isString()) return false;
    return true;
}

bool Value::isArrayOfNumbers() const {
    auto* a = asArray();
    if (!a) return false;
    for (auto& e : *a)
        if (!e.isNumber()) return false;
    return true;
}

// The reference points into this dictionary or at the shared absent value, so it lasts only as
// long as the entry does. A missing key and a stored absent value look the same to the caller.
const Value& Value::operator[](std::string_view key) const& {
    auto* d = asDictionary();
    if (!d) return kAbsent;
    auto it = d->find(key);
    return it == d->end() ? kAbsent : it->second;
}

std::string base64Encode(const Value::Data& data) {
    QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    return bytes.toBase64().toStdString();
}

std::optional<Value::Data> base64Decode(std::string_view text) {
    // Without the abort option Qt skips characters outside the alphabet, and damaged text would
    // decode to other bytes instead of failing. Empty text decodes to empty data, which is not a
    // failure.
    auto result = QByteArray::fromBase64Encoding(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return Value::Data(result.decoded.begin(), result.decoded.end());
}

// Counts the brackets open at each point, leaving out those inside strings. With maxDepth 1, "[1]"
// passes and "[[1]]" fails at its second bracket. Whether the brackets match is left to the
// parser.
bool Value::nestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and an escaped backslash does not escape what follows it.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') --depth;
    }
    return true;
}

Value Value::fromPlainJson(const nlohmann::json& j) { return fromPlainJson(j, 0); }

Value Value::fromPlainJson(const nlohmann::json& j, int depth) {
    // The depth is the number of containers around this one, and the outermost has 0: 512 nested
    // levels pass and the 513th throws. It is checked here too because a caller may hand in JSON
    // that did not go through the text scan.
    if (j.is_structured() && depth >= kMaxDepth)
        throw std::invalid_argument("nested deeper than " + std::to_string(kMaxDepth) + " levels");
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: return Value(j.get<bool>());
        case nlohmann::json::value_t::number_integer: return Value(j.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            // The parser reports non-negative integers as unsigned, so 5 arrives here; kept
            // signed, it compares equal to Value(5).
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return Value(static_cast<std::int64_t>(u));
            return Value(u);
        }
        case nlohmann::json::value_t::number_float: return Value(j.get<double>());
        case nlohmann::json::value_t::string: return Value(j.get<std::string>());
        case nlohmann::json::value_t::array: {
            Array a;
            for (auto& e : j) a.push_back(fromPlainJson(e, depth + 1));
            return Value(std::move(a));
        }
        case nlohmann::json::value_t::object: {
            // Only a lone "data" member holding text means data: {"data": "aGk="} becomes the two
            // bytes of "hi", while {"data": 5} stays a dictionary.
            if (j.size() == 1 && j.contains("data") && j["data"].is_string()) {
                // Meant as data: text that is not base64 is an error, not a dictionary.
                auto bytes = base64Decode(j["data"].get<std::string>());
                if (!bytes) throw std::invalid_argument("\"data\" is not base64");
                return Value(*bytes);
            }
            Dictionary d;
            for (auto& [k, v] : j.items()) d.emplace(k, fromPlainJson(v, depth + 1));
            return Value(std::move(d));
        }
        // JSON null ends up here and becomes the absent value.
        default: return Value();
    }
}

std::optional<Value> Value::fromPlainJson(std::string_view text, std::string* error) {
    // The scan has to come before parsing, because the parser builds the whole tree before the
    // depth check in the conversion could run.
    if (!nestingWithin(text)) {
        if (error) *error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return fromPlainJson(nlohmann::json::parse(text));
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    } catch (const std::invalid_argument& e) {
        // The library's exceptions do not derive from std::invalid_argument, so the conversion's
        // own errors need this second handler.
        if (error) *error = e.what();
        return std::nullopt;
    }
}

// Not every kind survives this form: absent values and non-finite reals both become null, and a
// dictionary whose only member is base64 text under "data" reads back as data.
nlohmann::json Value::toPlainJson() const {
    return std::visit(
        [](auto&& x) -> nlohmann::json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
            else if constexpr (std::is_same_v<T, Data>) return {{"data", base64Encode(x)}};
            else if constexpr (std::is_same_v<T, double>) {
                if (!std::isfinite(x)) return nullptr;
                return x;
            } else if constexpr (std::is_same_v<T, Array>) {
                // Starts from an explicit array because a default JSON value is null, and an empty
                // array would then be written as null.
                auto a = nlohmann::json::array();
                for (auto& e : x) a.push_back(e.toPlainJson());
                return a;
            } else if constexpr (std::is_same_v<T, Dictionary>) {
                auto o = nlohmann::json::object();
                for (auto& [k, v] : x) o[k] = v.toPlainJson();
                return o;
            } else return x;
        },
        v_);
}

nlohmann::json Value::toStorageJson() const {
    return std::visit(
        [](auto&& x) -> nlohmann::json {
            using T = std::decay_t<decltype(x)>;
            // The nested braces, a list of one pair with a text key, build a JSON object with a
            // single member.
            if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
            else if constexpr (std::is_same_v<T, Data>) return {{kDataTag, base64Encode(x)}};
            else if constexpr (std::is_same_v<T, double>) {
                // JSON has no number for these, and the library would write null, so they are
                // stored as tagged text.
                if (std::isnan(x)) return {{kRealTag, "nan"}};
                if (std::isinf(x)) return {{kRealTag, x > 0 ? "inf" : "-inf"}};
                return x;
            } else if constexpr (std::is_same_v<T, Array>) {
                auto a = nlohmann::json::array();
                for (auto& e : x) a.push_back(e.toStorageJson());
                return a;
            } else if constexpr (std::is_same_v<T, Dictionary>) {
                auto o = nlohmann::json::object();
                for (auto& [k, v] : x) o[k] = v.toStorageJson();
                // The test looks at the original dictionary, and the wrapper goes around its
                // converted members: a real dictionary {"$real": 1} is stored as {"$dict":
                // {"$real": 1}} and so does not read back as the number 1.
                if (looksLikeTag(x)) return {{kDictTag, o}};
                return o;
            } else return x;
        },
        v_);
}

std::optional<Value> Value::fromStorageJson(const nlohmann::json& j) { return fromStorageJson(j, 0); }

std::optional<Value> Value::fromStorageJson(const nlohmann::json& j, int depth) {
    // One failure anywhere below gives nothing for the whole value; no partly read array or
    // dictionary is returned.
    if (j.is_structured() && depth >= kMaxDepth) return std::nullopt;
    switch (j.type()) {
        case nlohmann::json::value_t::null: return Value();
        case nlohmann::json::value_t::boolean: return Value(j.get<bool>());
        case nlohmann::json::value_t::number_integer: return Value(j.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return Value(static_cast<std::int64_t>(u));
            return Value(u);
        }
        case nlohmann::json::value_t::number_float: return Value(j.get<double>());
        case nlohmann::json::value_t::string: return Value(j.get<std::string>());
        case nlohmann::json::value_t::array: {
            Array a;
            for (auto& e : j) {
                auto v = fromStorageJson(e, depth + 1);
                if (!v) return std::nullopt;
                a.push_back(std::move(*v));
            }
            return Value(std::move(a));
        }
        case nlohmann::json::value_t::object: {
            if (j.size() == 1) {
                auto first = j.begin();
                const std::string key = first.key();
                const auto& inner = first.value();
                if (key == kDataTag) {
                    if (!inner.is_string()) return std::nullopt;
                    auto bytes = base64Decode(inner.get<std::string>());
                    if (!bytes) return std::nullopt;
                    return Value(std::move(*bytes));
                }
                if (key == kRealTag) {
                    // A number under this tag is read as a real even when written as an integer:
                    // {"$real": 2} gives 2.0, where a bare 2 gives an integer.
                    if (inner.is_number()) return Value(inner.get<double>());
                    if (!inner.is_string()) return std::nullopt;
                    auto s = inner.get<std::string>();
                    if (s == "nan") return Value(std::numeric_limits<double>::quiet_NaN());
                    if (s == "inf") return Value(std::numeric_limits<double>::infinity());
                    if (s == "-inf") return Value(-std::numeric_limits<double>::infinity());
                    return std::nullopt;
                }
                if (key == kDictTag) {
                    if (!inner.is_object()) return std::nullopt;
                    Dictionary d;
                    // The members are read directly, without testing the inner object itself for a
                    // tag; passing it to fromStorageJson would undo the wrapping. The wrapper adds
                    // no level to the depth count, as the members get the same depth they would
                    // have unwrapped.
                    for (auto& [k, v] : inner.items()) {
                        auto value = fromStorageJson(v, depth + 1);
                        if (!value) return std::nullopt;
                        d.emplace(k, std::move(*value));
                    }
                    return Value(std::move(d));
                }
            }
            // Objects with no member, with several, or with one under an ordinary key are plain
            // dictionaries.
            Dictionary d;
            for (auto& [k, v] : j.items()) {
                auto value = fromStorageJson(v, depth + 1);
                if (!value) return std::nullopt;
                d.emplace(k, std::move(*value));
            }
            return Value(std::move(d));
        }
        // Null has its own case above, so what remains are kinds that JSON text cannot hold, such
        // as the library's binary values.
        default: return std::nullopt;
    }
}

// Uses the plain form, so data shows as base64 and a NaN looks the same as an absent value.
std::string Value::debugDescription() const { return toPlainJson().dump(); }

}  // namespace platform
