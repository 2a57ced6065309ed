#pragma once

#include "analysis/StopRequest.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** True peak in dBTP over all channels of a buffer at the given rate; -120.0 for silence or
    no audio.

    The signal is reconstructed between its samples (see OversamplingFilter: 8 points per
    sample period below 88 kHz, 4 below 176 kHz, 2 above), and each local maximum of the
    reconstruction is refined with a parabola through it and its neighbours, so that the
    result follows the band-limited peak within a few hundredths of a dB at every rate. The
    sample peak always takes part; samples outside the buffer count as zero. When
    shouldStop asks to stop, the measurement returns early with a meaningless result. */
double measureTruePeak (const juce::AudioBuffer<float>& audio, double sampleRate,
                        const StopRequest& shouldStop = {});
