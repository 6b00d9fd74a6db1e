/* SPDX-License-Identifier: GPL-3.0-or-later */
/* A JACK client with four outputs that keep a meter moving the whole time:
 * a tone per channel (220, 440, 660, 880 Hz) whose level sweeps between
 * -40 and -1 dBFS, each channel at its own slow rate, so that bars rise and
 * fall as with programme material. The benchmark connects a JACK meter to it.
 *
 *   bench_jack_signal [CLIENT-NAME]     (default talvix-signal; ends on SIGTERM)
 */
#include <jack/jack.h>

#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

enum
{
    channels = 4
};

static jack_port_t *ports[channels];
static double tonePhase[channels];
static double sweepPhase[channels];
static double sampleRate;
static volatile sig_atomic_t stopping;

static int process(jack_nframes_t frames, void *unused)
{
    (void)unused;
    const double twoPi = 2.0 * M_PI;
    for (int c = 0; c < channels; ++c) {
        float *out = jack_port_get_buffer(ports[c], frames);
        const double toneStep = twoPi * 220.0 * (c + 1) / sampleRate;
        const double sweepStep = twoPi * (0.2 + 0.05 * c) / sampleRate;
        for (jack_nframes_t i = 0; i < frames; ++i) {
            const double db = -20.5 + 19.5 * sin(sweepPhase[c]);
            out[i] = (float)(pow(10.0, db / 20.0) * sin(tonePhase[c]));
            tonePhase[c] = fmod(tonePhase[c] + toneStep, twoPi);
            sweepPhase[c] = fmod(sweepPhase[c] + sweepStep, twoPi);
        }
    }
    return 0;
}

static void onSignal(int number)
{
    (void)number;
    stopping = 1;
}

int main(int argc, char **argv)
{
    const char *name = argc > 1 ? argv[1] : "talvix-signal";
    jack_status_t status;
    /* Never starts a server of its own: the benchmark owns the one it uses. */
    jack_client_t *client = jack_client_open(name, JackNoStartServer, &status);
    if (!client) {
        fprintf(stderr, "bench_jack_signal: no JACK server (status 0x%x)\n", (unsigned)status);
        return 1;
    }
    sampleRate = jack_get_sample_rate(client);
    for (int c = 0; c < channels; ++c) {
        char port[16];
        snprintf(port, sizeof port, "out_%d", c + 1);
        ports[c] = jack_port_register(client, port, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!ports[c]) {
            fprintf(stderr, "bench_jack_signal: cannot register %s\n", port);
            jack_client_close(client);
            return 1;
        }
        /* Apart from the start, so that the bars never move in step. */
        sweepPhase[c] = 1.3 * c;
    }
    jack_set_process_callback(client, process, NULL);
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);
    if (jack_activate(client)) {
        fprintf(stderr, "bench_jack_signal: cannot activate\n");
        jack_client_close(client);
        return 1;
    }
    while (!stopping)
        usleep(100 * 1000);
    jack_deactivate(client);
    jack_client_close(client);
    return 0;
}
