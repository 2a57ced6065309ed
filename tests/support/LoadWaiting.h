#pragma once

#include "engine/QuenlarAudioProcessor.h"

/** Runs the message loop until the processor's background loads have all been handed back
    and no loader thread runs a load any more; false if that takes longer than the deadline,
    which only guards against a hang. */
bool waitForLoads (QuenlarAudioProcessor& processor, int deadlineMs = 120000);
