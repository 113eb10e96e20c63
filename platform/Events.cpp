#include "platform/Events.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {
// A double field read as an integer truncates towards zero and saturates; NaN reads as 0.
// (A plain cast is undefined for NaN and for values beyond the integer range.)
std::int64_t truncated(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}
}  // namespace

void CGEvent::setIntegerValueField(int field, std::int64_t value) {
    for (auto& f : fields)
        if (f.number == field) {
            f = {field, false, value, static_cast<double>(value)};
            return;
        }
    fields.push_back({field, false, value, static_cast<double>(value)});
}

void CGEvent::setDoubleValueField(int field, double value) {
    for (auto& f : fields)
        if (f.number == field) {
            f = {field, true, truncated(value), value};
            return;
        }
    fields.push_back({field, true, truncated(value), value});
}

std::int64_t CGEvent::integerValueField(int field) const {
    for (auto& f : fields)
        if (f.number == field) return f.integer;
    return 0;
}

double CGEvent::doubleValueField(int field) const {
    for (auto& f : fields)
        if (f.number == field) return f.real;
    return 0;
}

}  // namespace platform
