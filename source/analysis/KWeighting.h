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
