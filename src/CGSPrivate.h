#pragma once
// The program's view of the window server's Spaces functions, under their window-server names.
// Each one forwards to the current platform's window server.

#include <cstdint>
#include <string>

#include "platform/Value.h"

namespace zonelet {

using CGSConnectionID = int;

CGSConnectionID CGSMainConnectionID();
platform::Value CGSCopyManagedDisplaySpaces(CGSConnectionID cid);
std::uint64_t CGSGetActiveSpace(CGSConnectionID cid);
void CGSManagedDisplaySetCurrentSpace(CGSConnectionID cid, const std::string& display,
                                      std::uint64_t space);
void CGSAddWindowsToSpaces(CGSConnectionID cid, const platform::Value& windows,
                           const platform::Value& spaces);
void CGSRemoveWindowsFromSpaces(CGSConnectionID cid, const platform::Value& windows,
                                const platform::Value& spaces);
platform::Value CGSCopySpacesForWindows(CGSConnectionID cid, int selectorMask,
                                        const platform::Value& windows);

// Single-window, single-list forms of the calls the label windows make.
platform::Value windowList(int windowNumber);
platform::Value spaceList(std::uint64_t space);

}  // namespace zonelet
