// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The other end of the instance's socket: sends one request line and reads the answer lines
// until the instance closes the connection. Plain blocking sockets, no event loop, so that a
// command runs before (and without) any toolkit.

#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform::qt {

class InstanceClient {
public:
    enum class Outcome {
        ended,       // the instance answered and closed the connection (or onLine said stop)
        noInstance,  // nothing holds the instance's lock: none runs
        noAnswer,    // one holds it but did not take the request or answer in time
        tooLarge,    // an answer line longer than maxLineBytes
    };

    struct Options {
        int connectMilliseconds = 5000;  // while an instance that holds the lock starts listening
        int firstAnswerMilliseconds = 10000;  // after that, answers may take any time (a stream)
        std::size_t maxLineBytes = 1 << 20;
    };

    // `socketPath` and `lockPath` as the instance's SingleInstance names them. `onLine` gets
    // each answer line without its line feed; it returns false to stop reading.
    static Outcome exchange(const QString& socketPath, const QString& lockPath, std::string_view request,
                            const std::function<bool(std::string_view)>& onLine, Options options);
    static Outcome exchange(const QString& socketPath, const QString& lockPath, std::string_view request,
                            const std::function<bool(std::string_view)>& onLine) {
        return exchange(socketPath, lockPath, request, onLine, Options{});
    }
};

}  // namespace platform::qt
