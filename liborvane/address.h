/* SPDX-License-Identifier: LGPL-2.1-or-later */
// Host resolution and source-address comparison, shared by the library and
// the console simulator.
#pragma once

#include <cstdint>
#include <string>

#include <sys/socket.h>

namespace orvane {

struct Endpoint
{
    sockaddr_storage address{};
    socklen_t length = 0;
    int family() const { return address.ss_family; }
};

// Resolves a numeric address or a name to the first UDP endpoint that the
// resolver offers. An IPv4-mapped IPv6 address becomes plain IPv4, so that it
// is reached over an IPv4 socket and compares equal to what that socket sees.
// On failure errno is ENOENT when the host has no address (empty, unknown,
// or neither IPv4 nor IPv6), EAGAIN when the resolver could not answer for
// now, ENOMEM, or the system's error.
bool resolve(const char *host, uint16_t port, Endpoint *out, std::string *error = nullptr);

// Unmaps an IPv4-mapped IPv6 address in place.
void normalize(Endpoint *endpoint);

// Same host address (ports are not compared: a peer may send from any port).
bool sameHost(const sockaddr *a, const sockaddr *b);

// A wildcard address of the endpoint's family on the given port.
Endpoint wildcard(int family, uint16_t port);

std::string toString(const Endpoint &endpoint);

} // namespace orvane
