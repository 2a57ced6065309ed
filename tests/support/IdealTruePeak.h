#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The peak in dB of the band-limited signal that a buffer's samples stand for (zeros
    outside it), found the slow, plain way: a 512-tap Kaiser-windowed sinc (flat to 0.49 of the rate) in double
    precision evaluated at 32 points per sample period where the signal comes within 6 dB of
    its sample peak (first at 4 points per period everywhere there, then at 32 points in the
    64 most promising periods). For judging a meter, not for use in one. */
double idealTruePeak (const juce::AudioBuffer<float>& audio);
