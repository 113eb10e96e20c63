#include "platform/Events.h"

namespace platform {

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
            f = {field, true, static_cast<std::int64_t>(value), value};
            return;
        }
    fields.push_back({field, true, static_cast<std::int64_t>(value), value});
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
