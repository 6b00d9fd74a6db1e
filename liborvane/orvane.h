/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* Talvix console control library: the C interface between a meter bridge and
 * the console. Every operation that takes a handle does nothing for a null
 * handle. Nothing thrown, aborted or signalled leaves these functions. The
 * codes, payload layouts and default ports are named in orvane_protocol.h.
 *
 * Threads: the library keeps no global state, and every operation may be
 * called from any thread. The operations on one link may run at the same
 * time from several threads, except orvane_close: the caller makes sure that
 * no other call on that link is under way or follows once it is called. Each
 * link has one receive thread of its own, on which the callback runs; the
 * operations marked "callback: safe" may be called from inside it. */
#ifndef ORVANE_H
#define ORVANE_H

#include <stddef.h>
#include <stdint.h>

#if defined(ORVANE_BUILDING) && defined(__GNUC__)
#define ORVANE_API __attribute__((visibility("default")))
#else
#define ORVANE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One console message, valid only for the duration of the callback. The
 * payload holds at least the bytes that the message code needs (the library
 * drops shorter messages) and is aligned for any type. */
typedef struct Callback_st
{
    uint32_t code;
    uint32_t reserved;
    const void *payload;
} Callback_st;

#ifdef __cplusplus
static_assert(sizeof(void *) != 8 || offsetof(Callback_st, code) == 0,
              "Callback_st: code at offset 0");
static_assert(sizeof(void *) != 8 || offsetof(Callback_st, payload) == 8,
              "Callback_st: payload at offset 8");
#else
_Static_assert(sizeof(void *) != 8 || offsetof(Callback_st, code) == 0,
               "Callback_st: code at offset 0");
_Static_assert(sizeof(void *) != 8 || offsetof(Callback_st, payload) == 8,
               "Callback_st: payload at offset 8");
#endif

/* Runs on the link's receive thread, one message after the other, with the
 * context of the registration. It must not wait for a thread that may be
 * inside orvane_close of the same link: that thread waits for the callback
 * to return. */
typedef void (*orvane_callback_t)(Callback_st *record, void *context);

typedef struct orvane_link orvane_link;

/* Opens the link: resolves host (numeric IPv4/IPv6 address or name), binds
 * recv_port on every address of the host's family and sends to
 * host:send_port. Returns null, with nothing left open, when it fails; errno
 * then tells why:
 *   ENOENT      the host has no address: null, empty, an unknown name, or a
 *               name without an IPv4 or IPv6 address;
 *   EAGAIN      the resolver could not answer for now (no name server
 *               reachable), or no thread could be started;
 *   EADDRINUSE  another socket holds recv_port;
 *   EACCES      recv_port is privileged;
 *   ENOMEM, or another value of socket(2), bind(2) or eventfd(2).
 * errno is unspecified after a successful open. A name is resolved in this
 * call, which may block for as long as the resolver takes.
 * Threads: any. Callback: safe (the new link is a link of its own). */
ORVANE_API orvane_link *orvane_open(const char *host, uint16_t recv_port, uint16_t send_port);

/* 0: silent; 1: errors of the link on stderr, each distinct error once.
 * Threads: any. Callback: safe. */
ORVANE_API void orvane_logging(orvane_link *link, int level);

/* Sets the function that receives the link's messages, and the context it
 * gets; a null callback stops the deliveries. Messages that arrive while no
 * callback is registered are dropped.
 * A delivery already under way when this is called from another thread may
 * still call the previous callback with the previous context after this
 * returns: keep what that context points to alive until orvane_close
 * returns. Called from inside the callback, the next message goes to the new
 * callback.
 * Threads: any. Callback: safe. */
ORVANE_API void orvane_register_callback(orvane_link *link, orvane_callback_t callback,
                                         void *context);

/* Asks the console to send the message with this code (an
 * orvane_message_code); the answer comes later, through the callback.
 * Threads: any. Callback: safe. */
ORVANE_API void orvane_request(orvane_link *link, uint32_t code);

/* Switches a module (0-based) at the console. The action is an
 * orvane_action: 0 switches it off, 1 on, 2 toggles it; the console answers
 * with its module states.
 * Threads: any. Callback: safe. */
ORVANE_API void orvane_remote_on(orvane_link *link, int module, int action);

/* Switches the console's non-stop mode; the action as for orvane_remote_on.
 * Threads: any. Callback: safe. */
ORVANE_API void orvane_remote_non_stop(orvane_link *link, int action);

/* A static text naming the library and its version; needs no link.
 * Threads: any. Callback: safe. */
ORVANE_API const char *orvane_library_version(int reserved);

/* Stops and joins the receive thread, closes the sockets and frees the link.
 * After it returns no callback runs, and a callback running when it was
 * called has returned. From inside the callback it returns at once and ends
 * the link once the callback returns; the link must not be used after the
 * call either way.
 * Threads: any, once per link, with no other call on the link under way.
 * Callback: safe, for the link whose callback it is. */
ORVANE_API void orvane_close(orvane_link *link);

#ifdef __cplusplus
}
#endif

#endif
