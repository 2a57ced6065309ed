#pragma once

/** One second-order section, normalised so that a0 is 1. */
struct BiquadCoefficients
{
    double b0, b1, b2, a1, a2;
};

/** The two sections of the loudness pre-filter: a high shelf, then a high pass whose
    numerator is the plain (1, -2, 1), as BS.1770 gives it at 48 kHz. */
struct KWeighting
{
    BiquadCoefficients shelf;
    BiquadCoefficients highPass;
};

/** The K-weighting sections designed for the given sample rate (not taken from a table), so
    that every rate gets the same response. */
KWeighting kWeightingFor (double sampleRate);

/** One sample through both sections in transposed direct form II; state holds s1, s2 of the
    shelf, then of the high pass. Inline: every measurement's inner loop runs it. */
inline double filterKWeightedSample (const KWeighting& k, double* state, double x) noexcept
{
    const auto y = k.shelf.b0 * x + state[0];
    state[0] = k.shelf.b1 * x - k.shelf.a1 * y + state[1];
    state[1] = k.shelf.b2 * x - k.shelf.a2 * y;
    const auto z = k.highPass.b0 * y + state[2];
    state[2] = k.highPass.b1 * y - k.highPass.a1 * z + state[3];
    state[3] = k.highPass.b2 * y - k.highPass.a2 * z;
    return z;
}
