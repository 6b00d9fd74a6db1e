// SPDX-License-Identifier: LGPL-2.1-or-later
#include "address.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

namespace orvane {

namespace {

// The resolver's own codes, as errno values that a C caller can tell apart.
int resolverErrno(int rc, int system)
{
    switch (rc) {
    case EAI_AGAIN:
        return EAGAIN; // no answer for now, e.g. no name server reachable
    case EAI_MEMORY:
        return ENOMEM;
    case EAI_SYSTEM:
        // An errno of 0 would look like success to the caller, so EIO stands in for it.
        return system ? system : EIO;
    default:
        return ENOENT; // the name has no address
    }
}

} // namespace

// Anything but an IPv4-mapped IPv6 address is left as it is, so calling this twice does no harm.
void normalize(Endpoint *endpoint)
{
    if (endpoint->family() != AF_INET6)
        return;
    sockaddr_in6 v6;
    std::memcpy(&v6, &endpoint->address, sizeof v6);
    if (!IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
        return;
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    // Both fields are in network byte order, so the port is copied without conversion.
    v4.sin_port = v6.sin6_port;
    // The IPv4 address is the last 4 of the 16 bytes, after the mapped prefix of 12.
    std::memcpy(&v4.sin_addr, v6.sin6_addr.s6_addr + 12, 4);
    // Cleared first, so that no bytes of the longer IPv6 address remain behind the IPv4 one.
    endpoint->address = sockaddr_storage{};
    std::memcpy(&endpoint->address, &v4, sizeof v4);
    endpoint->length = sizeof v4;
}

// Takes the first IPv4 or IPv6 entry of the resolver's list and writes the port into it
// afterwards, as getaddrinfo is given no service. The endpoint is written only once a usable entry
// is found; on failure it keeps its old value.
bool resolve(const char *host, uint16_t port, Endpoint *out, std::string *error)
{
    if (!host || !*host) {
        if (error)
            *error = "empty host";
        errno = ENOENT;
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo *result = nullptr;
    const int rc = getaddrinfo(host, nullptr, &hints, &result);
    if (rc != 0 || !result) {
        // Saved before the error text is built, since that may change errno. The value has a
        // meaning only with EAI_SYSTEM.
        const int system = errno;
        if (error)
            *error = rc == EAI_SYSTEM ? std::strerror(system) : gai_strerror(rc);
        errno = resolverErrno(rc, system);
        return false;
    }
    bool found = false;
    for (addrinfo *ai = result; ai; ai = ai->ai_next) {
        if ((ai->ai_family != AF_INET && ai->ai_family != AF_INET6) ||
            ai->ai_addrlen > sizeof(out->address))
            continue;
        *out = Endpoint{};
        std::memcpy(&out->address, ai->ai_addr, ai->ai_addrlen);
        out->length = ai->ai_addrlen;
        if (ai->ai_family == AF_INET)
            reinterpret_cast<sockaddr_in *>(&out->address)->sin_port = htons(port);
        else
            reinterpret_cast<sockaddr_in6 *>(&out->address)->sin6_port = htons(port);
        // Must follow the setting of the port, which normalize carries over to the IPv4 form.
        normalize(out);
        found = true;
        break;
    }
    freeaddrinfo(result);
    if (!found) {
        if (error)
            *error = "no IPv4 or IPv6 address";
        // Set after freeaddrinfo and the error text, either of which could change errno.
        errno = ENOENT;
    }
    return found;
}

// Compares normalized copies, so a mapped IPv6 address equals its plain IPv4 form and the caller's
// addresses stay unchanged. Each argument must have at least the size of its family's structure,
// because that many bytes are copied.
bool sameHost(const sockaddr *a, const sockaddr *b)
{
    Endpoint x, y;
    std::memcpy(&x.address, a,
                a->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
    std::memcpy(&y.address, b,
                b->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
    normalize(&x);
    normalize(&y);
    if (x.family() != y.family())
        return false;
    if (x.family() == AF_INET) {
        const auto &p = reinterpret_cast<const sockaddr_in &>(x.address);
        const auto &q = reinterpret_cast<const sockaddr_in &>(y.address);
        return p.sin_addr.s_addr == q.sin_addr.s_addr;
    }
    if (x.family() == AF_INET6) {
        const auto &p = reinterpret_cast<const sockaddr_in6 &>(x.address);
        const auto &q = reinterpret_cast<const sockaddr_in6 &>(y.address);
        // A link-local peer is only the same peer on the same interface.
        if (p.sin6_scope_id && q.sin6_scope_id && p.sin6_scope_id != q.sin6_scope_id)
            return false;
        return std::memcmp(&p.sin6_addr, &q.sin6_addr, sizeof p.sin6_addr) == 0;
    }
    // Families other than IPv4 and IPv6 never match, not even with themselves.
    return false;
}

// The port is in host byte order. Any family other than AF_INET6 gives an IPv4 address.
Endpoint wildcard(int family, uint16_t port)
{
    Endpoint e;
    if (family == AF_INET6) {
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_any;
        v6.sin6_port = htons(port);
        std::memcpy(&e.address, &v6, sizeof v6);
        e.length = sizeof v6;
    } else {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_ANY);
        v4.sin_port = htons(port);
        std::memcpy(&e.address, &v4, sizeof v4);
        e.length = sizeof v4;
    }
    return e;
}

std::string toString(const Endpoint &endpoint)
{
    // The question mark stays in the text if inet_ntop fails.
    char text[INET6_ADDRSTRLEN] = "?";
    uint16_t port = 0;
    if (endpoint.family() == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(endpoint.address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
        return std::string(text) + ":" + std::to_string(port);
    }
    const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(endpoint.address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
    // The brackets keep the colons of the address apart from the one before the port.
    return "[" + std::string(text) + "]:" + std::to_string(port);
}

} // namespace orvane
