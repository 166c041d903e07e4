#pragma once

// Every time limit of the tool in one place. The defaults are the device's own
// figures; tests shrink them so that a run of time-outs takes milliseconds. The
// limits are deadlines, never sleeps on the happy path: a wait ends as soon as
// what it waits for has arrived.
struct TimingProfile {
    int tickMs = 10;              // one wait tick of a reply wait
    int replyTicks = 2000;        // a reply wait runs out after this many ticks
    int attempts = 5;             // tries of one plain command or one chunk
    int retryPauseMs = 5;         // pause after a rejected reply
    int chunkRetryPauseMs = 50;   // pause after a rejected firmware chunk
    int preparePauseMs = 300;     // pauses around the erase-first preparation steps
    int rebootTickMs = 100;       // tick of the reboot wait
    int rebootTicksPerProbe = 30; // ticks a reboot probe waits
    int rebootProbes = 40;        // probes before the reboot is given up
    int connectTimeoutMs = 3000;  // TCP connect
    int connectSettleMs = 100;    // pause at the end of a connect or disconnect
    int blinkPauseMs = 350;       // status panel blink phase
    int blinkFlips = 5;           // phase changes of one blinking message
    int moduleTickMs = 100;       // tick of the network-module search and configuration
    int moduleStepsPerPass = 30;  // ticks of one search or configuration pass
    int searchPasses = 5;
    int configurePasses = 20;
    int moduleReplyTicks = 10;    // 10 ms ticks waiting for a module answer after a pass
    int configureResendGapMs = 50;
    int moduleSettleTicks = 2;    // event-processing ticks after a configuration
    int pingTimeoutMs = 3000;     // ICMP echo reply time-out
    int pingGuardMs = 3500;       // guard of one echo attempt
    int pingAttempts = 3;
    int clockIntervalMs = 1000;   // clock panel and serial port rescan
    // The pause after the slaves restart, before board information is written:
    // settleSteps steps of settleTicksPerStep wait ticks (12 x 100 x 10 ms).
    int settleSteps = 12;
    int settleTicksPerStep = 100;

    int replyWaitMs() const { return tickMs * replyTicks; }

    // The profile in force for the whole process.
    static TimingProfile &current();
    // A profile for tests: same structure, limits of a few milliseconds.
    static TimingProfile shrunk();
};
