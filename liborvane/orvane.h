/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* Talvix console control library: the C interface between a meter bridge and
 * the console. Every operation that takes a handle does nothing for a null
 * handle. Nothing thrown, aborted or signalled leaves these functions. */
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

/* Runs on the library's receive thread. */
typedef void (*orvane_callback_t)(Callback_st *record, void *context);

typedef struct orvane_link orvane_link;

/* Opens the link: resolves host (numeric IPv4/IPv6 address or name), binds
 * recv_port and sends to host:send_port. Returns null, with nothing left open,
 * when the host does not resolve or the port cannot be bound. */
ORVANE_API orvane_link *orvane_open(const char *host, uint16_t recv_port, uint16_t send_port);

/* 0: silent; 1: errors of the link on stderr, each distinct error once. */
ORVANE_API void orvane_logging(orvane_link *link, int level);

/* Messages that arrive before a callback is registered are dropped. */
ORVANE_API void orvane_register_callback(orvane_link *link, orvane_callback_t callback,
                                         void *context);

/* Asks the console to send the message with this code. */
ORVANE_API void orvane_request(orvane_link *link, uint32_t code);

/* Switches a module (0-based) at the console. Action 0 switches it off, 1 on,
 * 2 toggles it; the console answers with its module states. */
ORVANE_API void orvane_remote_on(orvane_link *link, int module, int action);

/* Switches the console's non-stop mode; the action as for orvane_remote_on. */
ORVANE_API void orvane_remote_non_stop(orvane_link *link, int action);

/* A static text naming the library and its version; needs no link. */
ORVANE_API const char *orvane_library_version(int reserved);

/* Stops and joins the receive thread, closes the sockets and frees the link.
 * After it returns no callback runs. From inside the callback it ends the
 * link once the callback returns. */
ORVANE_API void orvane_close(orvane_link *link);

#ifdef __cplusplus
}
#endif

#endif
