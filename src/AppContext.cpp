#include "AppContext.h"

#include <stdexcept>
#include <string>

#include "platform/SystemLog.h"

namespace zonelet {

namespace {
AppContext* g_current = nullptr;
}

AppContext::AppContext(platform::Services services)
    : services_(std::move(services)), previous_(g_current) {
    g_current = this;
}

AppContext::~AppContext() {
    while (!order_.empty()) order_.pop_back();
    shared_.clear();
    g_current = previous_;
}

AppContext& AppContext::current() {
    if (!g_current) throw std::logic_error("no AppContext");
    return *g_current;
}

bool AppContext::exists() { return g_current != nullptr; }

void logLine(std::string_view message) {
    if (auto* log = services().log) log->log("[Zonelet] " + std::string(message));
}

}  // namespace zonelet
