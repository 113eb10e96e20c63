#pragma once
// The per-process context: the platform services in use and the program's shared objects,
// each created on first use. X::shared() reads from the current context; a test makes a fresh
// one, so nothing leaks from one test into the next.

#include <cassert>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Services.h"

namespace zonelet {

class AppContext {
public:
    explicit AppContext(platform::Services services);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    static AppContext& current();
    static bool exists();

    const platform::Services& platform() const { return services_; }

    // The one instance of T in this context, made with T's default constructor on first use.
    template <class T>
    T& shared() {
        auto it = shared_.find(typeid(T));
        if (it != shared_.end()) return *static_cast<T*>(it->second);
        auto owned = std::make_shared<T>();
        T* raw = owned.get();
        // The constructor may itself have created (and registered) other shared objects.
        shared_.emplace(typeid(T), raw);
        order_.push_back(std::move(owned));
        return *raw;
    }

    template <class T>
    T* existing() const {
        auto it = shared_.find(typeid(T));
        return it == shared_.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    platform::Services services_;
    std::unordered_map<std::type_index, void*> shared_;
    std::vector<std::shared_ptr<void>> order_;  // destroyed newest first
    AppContext* previous_;
};

// Shorthands for the services of the current context.
inline const platform::Services& services() { return AppContext::current().platform(); }

// "[Zonelet] " + message to the system log.
void logLine(std::string_view message);

}  // namespace zonelet
