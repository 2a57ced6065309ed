#pragma once

#include "analysis/StopRequest.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** True peak in dBTP over all channels of a buffer at the given rate; -120.0 for silence or
    no audio.

    The peak is the larger of the sample peak and the 4-phase interpolated values (phases 0
    and 2 only from 88 kHz, none from 176 kHz). When shouldStop asks to stop, the measurement
    returns early with a meaningless result. */
double measureTruePeak (const juce::AudioBuffer<float>& audio, double sampleRate,
                        const StopRequest& shouldStop = {});
