/*
 * Contexts form a stack: a new one becomes current and its destructor brings back the one before,
 * so they must end in reverse order.
 */
#include "AppContext.h"

#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/SystemLog.h"

namespace zonelet {

namespace {
std::atomic<std::size_t> g_nextSlot{0};
}  // namespace

// The counter is process-wide, so a type keeps its number in every later context.
std::size_t AppContext::nextSlot() { return g_nextSlot.fetch_add(1, std::memory_order_relaxed); }

AppContext::AppContext(platform::Services services)
    : services_(std::move(services)), previous_(current_) {
    current_ = this;
}

AppContext::~AppContext() {
    while (!order_.empty()) order_.pop_back();
    slots_.clear();
    // Restored last, as destructors run above may still call current().
    current_ = previous_;
}

void AppContext::noContext() { throw std::logic_error("no AppContext"); }

void logLine(std::string_view message) {
    if (auto* log = services().log) log->log("[Zonelet] " + std::string(message));
}

}  // namespace zonelet
