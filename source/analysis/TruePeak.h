#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** True peak in dBTP over all channels of a buffer at the given rate; -120.0 for silence or
    no audio. */
double measureTruePeak (const juce::AudioBuffer<float>& audio, double sampleRate);
