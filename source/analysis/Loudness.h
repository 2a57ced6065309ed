#pragma once

#include "analysis/StopRequest.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Integrated loudness in LUFS (BS.1770 gating) of the first two channels of a buffer at the
    given rate; -120.0 when the buffer has no measurable loudness.

    A one-channel buffer counts as the same signal in two channels. The K-weighted signal is
    never stored: block powers are gathered while filtering, so the working memory is a few
    values per 100 ms of audio whatever the track's length. When shouldStop asks to stop, the
    measurement returns early with a meaningless result. */
double measureIntegratedLoudness (const juce::AudioBuffer<float>& audio, double sampleRate,
                                  const StopRequest& shouldStop = {});
