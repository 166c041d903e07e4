/*
 * Holds the process-wide timing profile and builds the shrunk test profile.
 */
#include "timing.h"

TimingProfile &TimingProfile::current()
{
    // Created on first use; callers edit it through the returned reference.
    static TimingProfile profile;
    return profile;
}

TimingProfile TimingProfile::shrunk()
{
    // Unset fields keep their defaults; replyWaitMs() drops to 60 ms.
    TimingProfile p;
    p.tickMs = 1;
    p.replyTicks = 60;
    p.retryPauseMs = 0;
    p.chunkRetryPauseMs = 0;
    p.preparePauseMs = 0;
    p.rebootTickMs = 2;
    p.rebootTicksPerProbe = 10;
    p.rebootProbes = 10;
    p.connectTimeoutMs = 300;
    p.connectSettleMs = 0;
    p.blinkPauseMs = 0;
    p.moduleTickMs = 2;
    p.moduleStepsPerPass = 5;
    p.moduleReplyTicks = 5;
    p.configureResendGapMs = 0;
    p.pingTimeoutMs = 150;
    p.pingGuardMs = 200;
    p.settleTicksPerStep = 1;
    return p;
}
