#pragma once

#include <vector>

/** The spectrum of a stretch of audio as levels in dBFS, with the dynamic range to see
    artefacts far below -120 dBFS: a Kaiser window (beta 20, side lobes below -150 dB, where a
    4-term Blackman-Harris window stops at -92 dB) and a double-precision FFT. Bin k's level
    is the amplitude of a sine at bin k's frequency that gives that bin's magnitude. */
namespace FrequencyLevels
{
/** Bins either side of a bin-centred sine's own that its main lobe covers. */
constexpr int mainLobeBins = 8;

/** Levels of bins 0..count/2 of `count` samples (a power of two) from `samples`. */
std::vector<double> levels (const float* samples, int count);

/** The frequency nearest to `frequency` that falls on a bin's centre for `count` samples at
    `sampleRate`, so that a sine there shows its level in one bin exactly. */
double binCentre (double frequency, double sampleRate, int count);
} // namespace FrequencyLevels
