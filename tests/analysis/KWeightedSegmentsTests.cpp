/*
 * Checks sumKWeightedSegments against a slow reference that filters each channel one sample at a
 * time from rest and sums squares per segment. Each segment is cuts.segmentLength samples long.
 * For each segment the lists hold the weighted sum up to the firstHead-th sample, the sum up to
 * the secondHead-th sample, and the whole segment's sum. makeSteppedProgramme supplies level jumps
 * and a low tone, so any filter state carried wrongly across segment or stretch boundaries shows
 * up. One test compares every segment to a relative 1e-9 across rates, channel counts and cut
 * positions. The other checks that a stop request ends the work.
 */
#include "TestSignals.h"
#include "analysis/KWeightedSegments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The three lists hold one value per segment and start at -1. Sums of squares are never negative,
// so a segment the code under test fails to write can never match.
struct SegmentLists
{
    std::vector<double> firstHeads, secondHeads, wholes;

    explicit SegmentLists (size_t numSegments)
        : firstHeads (numSegments, -1.0)
        , secondHeads (numSegments, -1.0)
        , wholes (numSegments, -1.0)
    {
    }
};

/** The segments' sums the slow way: every channel filtered from rest, one sample after
    another, the squares added in order. */
SegmentLists sumOneSampleAtATime (const KWeighting& k, const juce::AudioBuffer<float>& audio,
                                  const std::vector<double>& weights, const SegmentCuts& cuts)
{
    const auto numSamples = (int64_t) audio.getNumSamples();
    const auto g = cuts.segmentLength;
    // The segment count rounds up. For example, 7.003 s at 48 kHz is 336144 samples, giving 701
    // segments of 480, the last holding 144.
    SegmentLists lists ((size_t) ((numSamples + g - 1) / g));
    // The reference adds each channel's weighted share into these, so they must start at zero
    // rather than -1.
    std::fill (lists.firstHeads.begin(), lists.firstHeads.end(), 0.0);
    std::fill (lists.secondHeads.begin(), lists.secondHeads.end(), 0.0);
    std::fill (lists.wholes.begin(), lists.wholes.end(), 0.0);

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        // The filter state is cleared once per channel and carried through every segment, so the
        // reference is one unbroken run over the signal.
        double state[4]{};

        for (int64_t m = 0; m * g < numSamples; ++m)
        {
            double sum = 0.0;
            // Only the last segment can be shorter than segmentLength.
            const auto length = std::min (g, numSamples - m * g);

            for (int64_t i = 0; i < length; ++i)
            {
                const auto z = filterKWeightedSample (k, state, (double) audio.getSample (c, (int) (m * g + i)));
                sum += z * z;

                // A cut counts samples from the segment's start. When the i-th sample completes
                // the first firstHead samples, the running sum is recorded. A cut of 0 never
                // matches here, so that head stays at zero.
                if (i + 1 == cuts.firstHead)
                    lists.firstHeads[(size_t) m] += weights[(size_t) c] * sum;

                if (i + 1 == cuts.secondHead)
                    lists.secondHeads[(size_t) m] += weights[(size_t) c] * sum;
            }

            // A segment that ends before a cut sums to its end there.
            if (length < cuts.firstHead)
                lists.firstHeads[(size_t) m] += weights[(size_t) c] * sum;

            if (length < cuts.secondHead)
                lists.secondHeads[(size_t) m] += weights[(size_t) c] * sum;

            // Each channel adds its weighted whole-segment power to the segment's total.
            lists.wholes[(size_t) m] += weights[(size_t) c] * sum;
        }
    }

    return lists;
}

/** Noise whose level jumps by 40 dB every 0.3 s, with a 30 Hz tone beneath it that the high
    pass remembers longest. */
juce::AudioBuffer<float> makeSteppedProgramme (int channels, double sampleRate, double seconds)
{
    auto audio = makeProgramme (channels, sampleRate, {{seconds, 0.5f}});

    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // The signal alternates every 0.3 s between full level and 0.01 times it, a 40 dB
            // drop. At 48 kHz, samples 14400 to 28799 are quiet.
            const auto quiet = ((int) (i / (0.3 * sampleRate)) % 2) == 1;
            // The 30 Hz tone's phase is offset by the channel index in radians, so the channels
            // differ.
            const auto tone = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 30.0 * i / sampleRate + c);
            // The gain is applied after the tone is added, so the tone steps in level with the
            // noise.
            audio.setSample (c, i, (float) ((audio.getSample (c, i) + tone) * (quiet ? 0.01 : 1.0)));
        }
    }

    return audio;
}
} // namespace

TEST (KWeightedSegments, SumsEqualOneRunThroughTheWholeSignal)
{
    // Long cases are cut into stretches filtered side by side (on processors that can); each
    // stretch must start from the state the whole run has there, so every segment, those at
    // the stretches' starts included, must match. Short cases run in one piece.
    struct Case
    {
        const char* description;
        double sampleRate;
        int channels;
        double seconds;
        SegmentCuts cuts;
    };

    // Cuts are {segmentLength, firstHead, secondHead}. In "five segments", 0.05 s at 96 kHz is
    // 4800 samples, which is five segments of 960.
    const Case cases[] = {
        {"stereo at 48 kHz, a last segment shorter than a cut", 48000.0, 2, 7.003, {480, 100, 300}},
        {"stereo at 48 kHz, cut only at segment ends", 48000.0, 2, 7.5, {480, 0, 0}},
        {"mono at 192 kHz, cut inside its segments", 192000.0, 1, 3.5, {1920, 7, 1000}},
        {"three channels: a pair, then one alone", 44100.0, 3, 4.0, {4410, 3, 4409}},
        {"stereo at 8 kHz, whole stretches only", 8000.0, 2, 8.0, {80, 40, 40}},
        {"too short for stretches", 48000.0, 2, 0.6, {480, 100, 200}},
        {"five segments", 96000.0, 2, 0.05, {960, 1, 2}},
    };

    for (const auto& c : cases)
    {
        const auto audio = makeSteppedProgramme (c.channels, c.sampleRate, c.seconds);
        const auto k = kWeightingFor (c.sampleRate);
        std::vector<const float*> channels;
        std::vector<double> weights;

        for (int ch = 0; ch < c.channels; ++ch)
        {
            channels.push_back (audio.getReadPointer (ch));
            // A third channel gets weight 1.41, so unequal weights are exercised too.
            weights.push_back (ch == 2 ? 1.41 : 1.0);
        }

        const auto expected = sumOneSampleAtATime (k, audio, weights, c.cuts);
        SegmentLists lists (expected.wholes.size());

        // An empty stop callback means the sums must run to the end and report success.
        ASSERT_TRUE (sumKWeightedSegments (k, channels, weights, audio.getNumSamples(), c.cuts, lists.firstHeads.data(),
                                           lists.secondHeads.data(), lists.wholes.data(), {}))
            << c.description;

        // The tolerance is relative 1e-9, plus a tiny absolute term so that two exact zeros, as
        // from a cut of 0, compare equal.
        const auto near = [] (double ours, double theirs)
        { return std::abs (ours - theirs) <= 1.0e-9 * std::abs (theirs) + 1.0e-300; };

        for (size_t m = 0; m < expected.wholes.size(); ++m)
        {
            ASSERT_TRUE (near (lists.wholes[m], expected.wholes[m])) << c.description << ", segment " << m << ": " << lists.wholes[m] << " against " << expected.wholes[m];
            ASSERT_TRUE (near (lists.firstHeads[m], expected.firstHeads[m])) << c.description << ", segment " << m;
            ASSERT_TRUE (near (lists.secondHeads[m], expected.secondHeads[m])) << c.description << ", segment " << m;
        }
    }
}

TEST (KWeightedSegments, AStopRequestEndsTheSumsEarly)
{
    // 10 s at 48 kHz with segments of 480 samples is exactly 1000 segments, matching the lists'
    // size.
    const auto audio = makeSteppedProgramme (2, 48000.0, 10.0);
    const std::vector<const float*> channels{audio.getReadPointer (0), audio.getReadPointer (1)};
    SegmentLists lists (1000);
    int questions = 0;

    // The callback answers yes on its first call, so the function must return false having asked
    // just once.
    EXPECT_FALSE (sumKWeightedSegments (kWeightingFor (48000.0), channels, {1.0, 1.0}, audio.getNumSamples(), {480, 0, 0},
                                        lists.firstHeads.data(), lists.secondHeads.data(), lists.wholes.data(), [&]
                                        { return ++questions > 0; }));
    EXPECT_EQ (questions, 1);
}
