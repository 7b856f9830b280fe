#pragma once

#include <httplib.h>

namespace vx::sandbox {

// Closes the TCP connection a request arrived on, so that its client gets no answer at all.
// The server reads no socket from a request, so the connection is found by its two ports.
bool dropConnection(const httplib::Request& req);

// Shuts every accepted connection of the server on this local port, so that workers waiting on
// an idle keep-alive connection finish at once instead of at the keep-alive timeout.
void shutDownConnections(int localPort);

} // namespace vx::sandbox
