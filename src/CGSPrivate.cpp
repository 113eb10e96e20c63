/*
 * Passes each Spaces call, with its arguments unchanged, to the window server of the current
 * AppContext, and builds the one-element arrays that such calls take for windows and Spaces.
 */
#include "CGSPrivate.h"

#include "AppContext.h"
#include "platform/WindowServer.h"

namespace zonelet {

namespace {
// Looked up on every call and not kept, so a change of context takes effect at once. Without a
// context services() throws std::logic_error; windowServer must be set before the first call.
platform::WindowServer& server() { return *services().windowServer; }
}  // namespace

CGSConnectionID CGSMainConnectionID() { return server().mainConnectionID(); }

platform::Value CGSCopyManagedDisplaySpaces(CGSConnectionID cid) {
    return server().copyManagedDisplaySpaces(cid);
}

std::uint64_t CGSGetActiveSpace(CGSConnectionID cid) { return server().getActiveSpace(cid); }

void CGSManagedDisplaySetCurrentSpace(CGSConnectionID cid, const std::string& display,
                                      std::uint64_t space) {
    server().managedDisplaySetCurrentSpace(cid, display, space);
}

void CGSAddWindowsToSpaces(CGSConnectionID cid, const platform::Value& windows,
                           const platform::Value& spaces) {
    server().addWindowsToSpaces(cid, windows, spaces);
}

void CGSRemoveWindowsFromSpaces(CGSConnectionID cid, const platform::Value& windows,
                                const platform::Value& spaces) {
    server().removeWindowsFromSpaces(cid, windows, spaces);
}

platform::Value CGSCopySpacesForWindows(CGSConnectionID cid, int selectorMask,
                                        const platform::Value& windows) {
    return server().copySpacesForWindows(cid, selectorMask, windows);
}

// Window 42 gives the array [42], its number widened to 64 bits.
platform::Value windowList(int windowNumber) {
    return platform::Value(platform::Value::Array{platform::Value(std::int64_t{windowNumber})});
}

// Takes the identifier in the type CGSGetActiveSpace returns, so that result can be passed
// straight in.
platform::Value spaceList(std::uint64_t space) {
    return platform::Value(platform::Value::Array{platform::Value(space)});
}

}  // namespace zonelet
