// Placeholder until the link lands: every operation is a harmless no-op.
#include "orvane.h"
extern "C" {
orvane_link *orvane_open(const char *, uint16_t, uint16_t) { return nullptr; }
void orvane_logging(orvane_link *, int) {}
void orvane_register_callback(orvane_link *, orvane_callback_t, void *) {}
void orvane_request(orvane_link *, uint32_t) {}
void orvane_remote_on(orvane_link *, int, int) {}
void orvane_remote_non_stop(orvane_link *, int) {}
const char *orvane_library_version(int) { return "liborvane (placeholder)"; }
void orvane_close(orvane_link *) {}
}
