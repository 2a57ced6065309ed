#pragma once

#include <vector>

/** What one pass over a track tells about its loudness. Every level is in LUFS (the range
    in LU); -120.0 means not measurable (too short, or nothing above the gates). */
struct LoudnessFigures
{
    static constexpr double unmeasurable = -120.0;

    /** Seconds between two points of the short-term curve. */
    static constexpr double curveInterval = 0.1;

    double integrated = unmeasurable;
    /** The loudest 400 ms window, of those starting every 100 ms. */
    double momentaryMax = unmeasurable;
    /** The loudest 3 s window, of those starting every 100 ms. */
    double shortTermMax = unmeasurable;
    /** EBU Tech 3342: the spread of the gated short-term levels (a 3 s window every
        second), 10th to 95th percentile. */
    double loudnessRange = unmeasurable;

    /** The short-term loudness every curveInterval seconds: point k is the 3 s before
        (k + 1) * curveInterval, with silence assumed before the start. Never below -120. */
    std::vector<float> shortTermCurve;
};
