#pragma once
// The per-process context: the platform services in use and the program's shared objects,
// each created on first use. X::shared() reads from the current context; a test makes a fresh
// one, so nothing leaks from one test into the next.

#include <cassert>
#include <memory>
#include <cstddef>
#include <vector>

#include "platform/DesktopWords.h"
#include "platform/Services.h"

namespace zonelet {

class AppContext {
public:
    explicit AppContext(platform::Services services);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    static AppContext& current() {
        if (!current_) [[unlikely]]
            noContext();
        return *current_;
    }
    static bool exists() { return current_ != nullptr; }

    const platform::Services& platform() const { return services_; }

    // The one instance of T in this context, made with T's default constructor on first use.
    // Each type has a fixed slot, so a look-up is an index, not a hash of the type's name.
    template <class T>
    T& shared() {
        const std::size_t slot = slotOf<T>();
        if (slot < slots_.size() && slots_[slot]) [[likely]]
            return *static_cast<T*>(slots_[slot]);
        return make<T>(slot);
    }

    template <class T>
    T* existing() const {
        const std::size_t slot = slotOf<T>();
        return slot < slots_.size() ? static_cast<T*>(slots_[slot]) : nullptr;
    }

private:
    // Out of line, so that the look-up above stays small enough to inline into every caller.
    template <class T>
    [[gnu::noinline]] T& make(std::size_t slot) {
        auto owned = std::make_shared<T>();
        T* raw = owned.get();
        // The constructor may itself have created (and registered) other shared objects.
        if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
        slots_[slot] = raw;
        order_.push_back(std::move(owned));
        return *raw;
    }

    [[noreturn]] static void noContext();
    static std::size_t nextSlot();
    static inline AppContext* current_ = nullptr;
    template <class T>
    static std::size_t slotOf() {
        static const std::size_t slot = nextSlot();
        return slot;
    }

    platform::Services services_;
    std::vector<void*> slots_;  // by slotOf<T>(); null until made
    std::vector<std::shared_ptr<void>> order_;  // destroyed newest first
    AppContext* previous_;
};

// Shorthands for the services of the current context.
inline const platform::Services& services() { return AppContext::current().platform(); }
// The desktop's words for its things: its backend's, else the specified ones.
inline const platform::DesktopWords& desktopWords() {
    auto* words = AppContext::exists() ? services().words : nullptr;
    return words ? *words : platform::DesktopWords::specified();
}

// "[Zonelet] " + message to the system log.
void logLine(std::string_view message);

}  // namespace zonelet
