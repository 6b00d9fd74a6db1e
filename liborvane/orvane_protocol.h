/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* Talvix console link: the numbers that the console and a meter bridge agree
 * on. The console's message codes with the layout of each payload as
 * Callback_st hands it over, the commands that the operations of orvane.h
 * send, and the default ports. docs/protocol.md describes the datagrams that
 * carry them.
 *
 * Payloads are packed little-endian blocks without alignment; an offset is a
 * byte offset into Callback_st.payload, a size the number of bytes that the
 * library guarantees at least (longer payloads pass with their extra bytes
 * unread). Arrays of int32 hold element i at i * 4. */
#ifndef ORVANE_PROTOCOL_H
#define ORVANE_PROTOCOL_H

/* The host a meter bridge and the console simulator use unless told
 * otherwise: both on this machine. */
#define ORVANE_DEFAULT_HOST "127.0.0.1"

enum
{
    /* The console listens here; the meter bridge's send port. */
    ORVANE_DEFAULT_SEND_PORT = 18153,
    /* The meter bridge listens here; the console sends to it. */
    ORVANE_DEFAULT_RECV_PORT = 18150
};

/* Console to meter bridge: Callback_st.code. A request (orvane_request) asks
 * for a message by its own code. */
enum orvane_message_code
{
    ORVANE_MSG_MODULE_COLOURS = 73,
    ORVANE_MSG_SILENCE_CONFIG = 75,
    ORVANE_MSG_MODULE_ON = 96,
    ORVANE_MSG_MODULE_ALT = 98,
    ORVANE_MSG_SOURCE_TYPES = 100,
    ORVANE_MSG_NON_STOP = 101,
    ORVANE_MSG_MIC_ON = 102,
    ORVANE_MSG_ON_AIR = 104,
    ORVANE_MSG_SILENCE_ALARM = 105,
    ORVANE_MSG_CRM_MUTE = 107,
    ORVANE_MSG_VOICETRACK = 111,
    ORVANE_MSG_TEL_RING = 112,
    /* Sent unrequested, many times a second: the console's sign of life. */
    ORVANE_MSG_LEVELS = 128
};

/* Bytes each message carries at least. */
enum
{
    ORVANE_MSG_MODULE_COLOURS_SIZE = 96,
    ORVANE_MSG_SILENCE_CONFIG_SIZE = 16,
    ORVANE_MSG_MODULE_ON_SIZE = 32,
    ORVANE_MSG_MODULE_ALT_SIZE = 32,
    ORVANE_MSG_SOURCE_TYPES_SIZE = 24,
    ORVANE_MSG_NON_STOP_SIZE = 4,
    ORVANE_MSG_MIC_ON_SIZE = 4,
    ORVANE_MSG_ON_AIR_SIZE = 8,
    ORVANE_MSG_SILENCE_ALARM_SIZE = 4,
    ORVANE_MSG_CRM_MUTE_SIZE = 4,
    ORVANE_MSG_VOICETRACK_SIZE = 32,
    ORVANE_MSG_TEL_RING_SIZE = 4,
    ORVANE_MSG_LEVELS_SIZE = 24
};

/* How many modules and source flags the array messages carry. */
enum
{
    /* ORVANE_MSG_MODULE_ON, _MODULE_ALT, _VOICETRACK: one int32 per module;
     * ORVANE_MSG_MODULE_COLOURS: three per module. */
    ORVANE_MODULE_COUNT = 8,
    /* ORVANE_MSG_SOURCE_TYPES: one int32 flag for each of the first six
     * modules, non-zero for the module's special source (microphone for
     * modules 0 and 1, USB for 2 to 4, VoIP for 5), 0 for a line input. */
    ORVANE_SOURCE_COUNT = 6
};

/* Payload layouts. */
enum
{
    /* ORVANE_MSG_NON_STOP, _MIC_ON, _SILENCE_ALARM, _CRM_MUTE, _TEL_RING:
     * one int32 flag, set when 1. */
    ORVANE_FLAG_OFFSET = 0,

    /* ORVANE_MSG_MODULE_COLOURS: module i's three int32 colour codes start
     * at i * ORVANE_MODULE_COLOURS_STRIDE. */
    ORVANE_MODULE_COLOURS_STRIDE = 12,
    ORVANE_COLOUR_ON_OFFSET = 0,  /* when on */
    ORVANE_COLOUR_ALT_OFFSET = 4, /* when on in its second state */
    ORVANE_COLOUR_OFF_OFFSET = 8, /* when off */

    /* ORVANE_MSG_SILENCE_CONFIG */
    ORVANE_SILENCE_THRESHOLD_OFFSET = 0, /* int8, dB, two's complement */
    ORVANE_SILENCE_CHANNEL_OFFSET = 8,   /* int32: 0 left, 1 right, 2 both */
    ORVANE_SILENCE_ENABLED_OFFSET = 12,  /* int32, on when 1 */

    /* ORVANE_MSG_ON_AIR: two int32 flags. */
    ORVANE_ON_AIR_1_OFFSET = 0,
    ORVANE_ON_AIR_2_OFFSET = 4,

    /* ORVANE_MSG_LEVELS: six float32 levels in dB. */
    ORVANE_LEVEL_PROG_LEFT_OFFSET = 0,
    ORVANE_LEVEL_PROG_RIGHT_OFFSET = 4,
    ORVANE_LEVEL_PROG_MONO_OFFSET = 8,
    ORVANE_LEVEL_PROG_MONO_2_OFFSET = 12, /* the mono sum again */
    ORVANE_LEVEL_CRM_LEFT_OFFSET = 16,
    ORVANE_LEVEL_CRM_RIGHT_OFFSET = 20
};

/* The console's colour codes of a module; any other value shows grey. */
enum
{
    ORVANE_COLOUR_RED = 1,
    ORVANE_COLOUR_GREEN = 2
};

/* The action of orvane_remote_on and orvane_remote_non_stop. */
enum orvane_action
{
    ORVANE_ACTION_OFF = 0,
    ORVANE_ACTION_ON = 1,
    ORVANE_ACTION_TOGGLE = 2
};

/* Meter bridge to console: the commands that the operations send, with their
 * payloads (sizes exact, offsets as above). */
enum orvane_command_code
{
    ORVANE_CMD_REQUEST = 1,        /* orvane_request */
    ORVANE_CMD_REMOTE_ON = 2,      /* orvane_remote_on */
    ORVANE_CMD_REMOTE_NON_STOP = 3 /* orvane_remote_non_stop */
};

enum
{
    ORVANE_CMD_REQUEST_SIZE = 4,
    ORVANE_REQUEST_CODE_OFFSET = 0, /* uint32: the wanted message's code */

    ORVANE_CMD_REMOTE_ON_SIZE = 8,
    ORVANE_REMOTE_ON_MODULE_OFFSET = 0, /* int32, 0 to 7 */
    ORVANE_REMOTE_ON_ACTION_OFFSET = 4, /* int32, an orvane_action */

    ORVANE_CMD_REMOTE_NON_STOP_SIZE = 4,
    ORVANE_REMOTE_NON_STOP_ACTION_OFFSET = 0 /* int32, an orvane_action */
};

#endif
