#include "platform/x11/DesktopSlots.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>

namespace platform::x11 {

bool isUUID(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::vector<std::string> mergeSlots(const std::vector<std::string>& session,
                                    const std::vector<std::string>& remembered, std::size_t count,
                                    const std::function<std::string()>& newUUID) {
    std::vector<std::string> out;
    std::set<std::string> used;
    auto take = [&](const std::string& uuid) {
        if (!isUUID(uuid) || !used.insert(uuid).second) return false;
        out.push_back(uuid);
        return true;
    };
    for (auto& uuid : session) take(uuid);
    // Positions past what this session has seen come from the remembered list, position for
    // position, so a new session gives desktop 3 the uuid desktop 3 had before.
    for (std::size_t i = out.size(); i < remembered.size(); ++i) take(remembered[i]);
    while (out.size() < count) take(newUUID());
    return out;
}

std::vector<std::string> publishedNames(const std::vector<std::string>& slots,
                                        const std::map<std::string, std::string, std::less<>>& chosen,
                                        const std::vector<std::string>& windowManagerNames,
                                        std::size_t slotCount) {
    std::vector<std::string> out(slotCount);
    for (std::size_t i = 0; i < slotCount; ++i) {
        if (i < slots.size())
            if (auto it = chosen.find(slots[i]); it != chosen.end() && !it->second.empty()) {
                out[i] = it->second;
                continue;
            }
        if (i < windowManagerNames.size()) out[i] = windowManagerNames[i];
    }
    return out;
}

std::vector<std::string> windowManagerNamesAfter(const std::vector<std::string>& seen,
                                                 const std::vector<std::string>& slots,
                                                 const std::map<std::string, std::string, std::less<>>& chosen,
                                                 const std::vector<std::string>& windowManagerNames) {
    std::vector<std::string> out(std::max(seen.size(), windowManagerNames.size()));
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::string earlier = i < windowManagerNames.size() ? windowManagerNames[i] : std::string();
        if (i >= seen.size()) {
            out[i] = earlier;
            continue;
        }
        bool ours = false;
        if (i < slots.size())
            if (auto it = chosen.find(slots[i]); it != chosen.end()) ours = !it->second.empty() && it->second == seen[i];
        out[i] = ours ? earlier : seen[i];
    }
    return out;
}

std::vector<std::string> splitNulList(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> out;
    std::string current;
    for (auto b : bytes) {
        if (b == 0) {
            out.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(b));
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

std::string joinNulList(const std::vector<std::string>& strings) {
    std::string out;
    for (auto& s : strings) {
        // A NUL inside a name would split it into two desktops' names.
        for (char c : s)
            if (c != '\0') out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

}  // namespace platform::x11
