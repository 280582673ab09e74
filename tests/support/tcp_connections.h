#pragma once

// TCP connections as the kernel lists them (/proc/net/tcp and tcp6), for
// tests and benchmarks that check what a page keeps open.

namespace kelzo::test {

// This process's connections that are established.
int establishedTcpSockets();
// Established connections whose local end is `port` on this machine: what a
// server on that port holds open, whichever process it is.
int connectionsServedOn(int port);

} // namespace kelzo::test
