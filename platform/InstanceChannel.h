// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One connection from a command to the running instance, as the instance sees it: it sends
// lines back and closes it. The connection's reading and writing happen elsewhere (the
// socket's own thread), so that a peer that stops reading never holds up the caller; these
// calls only queue.

#include <string>

namespace platform {

class InstanceChannel {
public:
    virtual ~InstanceChannel() = default;
    // Queues `line` (no line feed) for the other end; nothing once the channel is closed. A
    // peer that lets too much pile up unread is dropped.
    virtual void send(std::string line) = 0;
    // Closes the channel once what was sent has gone.
    virtual void close() = 0;
    // False once either end has closed it.
    virtual bool isOpen() const = 0;
};

}  // namespace platform
