/*
 * Answers the add, remove and copy calls on windows' Spaces, asking the keeper first and using the
 * table here when no keeper is set or it does not know the window. Reading follows the same order,
 * so a window is looked up where its Spaces were put.
 */
#include "platform/x11/WindowSpaces.h"

namespace platform::x11 {

void KeptSpacesWindowServer::addWindowsToSpaces(int, const Value& windows, const Value& spaces) {
    auto ss = spaceIDsIn(spaces);
    for (auto n : windowNumbersIn(windows))
        if (!keeper_ || !keeper_->addToSpaces(n, ss)) windowSpaces_[n].insert(ss.begin(), ss.end());
}

void KeptSpacesWindowServer::removeWindowsFromSpaces(int, const Value& windows, const Value& spaces) {
    auto ss = spaceIDsIn(spaces);
    for (auto n : windowNumbersIn(windows)) {
        if (keeper_ && keeper_->removeFromSpaces(n, ss)) continue;
        auto it = windowSpaces_.find(n);
        if (it == windowSpaces_.end()) continue;
        for (auto s : ss) it->second.erase(s);
        if (it->second.empty()) windowSpaces_.erase(it);
    }
}

std::set<std::uint64_t> KeptSpacesWindowServer::spacesOfWindow(int window) const {
    if (keeper_)
        if (auto kept = keeper_->spacesOf(window)) return {kept->begin(), kept->end()};
    auto it = windowSpaces_.find(window);
    return it == windowSpaces_.end() ? std::set<std::uint64_t>{} : it->second;
}

Value KeptSpacesWindowServer::copySpacesForWindows(int, int selectorMask, const Value& windows) {
    // With none of the low three bits set the answer is an empty array; which of them are set
    // makes no difference.
    if ((selectorMask & 7) == 0) return Value(Value::Array{});
    // A set merges the windows: {3, 5} and {1, 3} give 1, 3, 5.
    std::set<std::uint64_t> found;
    for (auto n : windowNumbersIn(windows)) {
        auto spaces = spacesOfWindow(n);
        found.insert(spaces.begin(), spaces.end());
    }
    Value::Array out;
    for (auto s : found) out.emplace_back(s);
    return Value(std::move(out));
}

}  // namespace platform::x11
