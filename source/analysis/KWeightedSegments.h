#pragma once

#include "analysis/KWeighting.h"
#include "analysis/StopRequest.h"

#include <cstdint>
#include <vector>

/** Where the sums of one segment are taken: after its first `firstHead` samples, after its
    first `secondHead` (firstHead <= secondHead < segmentLength), and at its end. */
struct SegmentCuts
{
    int64_t segmentLength = 1;
    int64_t firstHead = 0;
    int64_t secondHead = 0;
};

/** The channel-weighted sums of squares of the K-weighted channels, segment by segment: for
    segment m (samples m * segmentLength onwards; the last one may be shorter), the sum over
    its first cuts.firstHead samples goes to firstHeads[m], over its first cuts.secondHead to
    secondHeads[m], and over the whole segment to wholes[m]. Each list needs room for every
    segment and is overwritten. `channels` and `weights` correspond; each channel holds
    `numSamples` samples. False when stopped.

    The signal is cut into four long stretches that are filtered side by side, one per
    register lane, so that no sample waits on the one before it in the same stretch. A stretch
    after the first starts from the state the filter reaches over the samples just before it,
    run from rest for as long as the filter takes to forget anything older to below 2^-64 of
    its size; the sums then equal those of one run through the whole signal but for rounding. */
bool sumKWeightedSegments (const KWeighting& filter, const std::vector<const float*>& channels,
                           const std::vector<double>& weights, int64_t numSamples, const SegmentCuts& cuts,
                           double* firstHeads, double* secondHeads, double* wholes, const StopRequest& shouldStop);
