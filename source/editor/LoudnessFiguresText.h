#pragma once

#include "track/TrackSlot.h"

/** A track's loudness figures as one line for the info view: loudness, loudest momentary and
    short-term loudness, loudness range and peak-to-loudness ratio, each left out when it
    could not be measured; empty when none could. */
juce::String describeFigures (const TrackSlot::Measurements& figures);

/** What a row says of a loaded track whose loudness could not be measured: too short for
    one gating block, or else too quiet. */
juce::String describeUnmeasured (int64_t numSamples, double sampleRate);
