#pragma once

#include "track/TrackSlot.h"

/** A track's loudness figures as one line for the info view: loudness, loudest momentary and
    short-term loudness, loudness range and peak-to-loudness ratio, each left out when it
    could not be measured; empty when none could. */
juce::String describeFigures (const TrackSlot::Measurements& figures);

/** A linear gain as the rows show an applied match's: "+3.2 dB", "-0.4 dB", "+0.0 dB";
    "silent" for no gain at all. */
juce::String describeGain (float linearGain);

/** What a row says of a loaded track whose loudness could not be measured: too short for
    one gating block, or else too quiet. */
juce::String describeUnmeasured (int64_t numSamples, double sampleRate);

/** What the status box and the rows say while a match kept across a load is measured again. */
juce::String rematchingText();
