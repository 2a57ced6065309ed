#include "analysis/MatchGains.h"

#include <gtest/gtest.h>

namespace
{
using Slots = std::array<TrackSlot, MatchGains::numSlots>;

void measured (Slots& slots, size_t i, double loudness, double truePeak)
{
    slots[i].loaded = true;
    slots[i].loudness = loudness;
    slots[i].truePeak = truePeak;
    slots[i].matchGainDb = 12.3; // stale value from an earlier match
}

juce::String twoDecimals (double value)
{
    return juce::String (value, 2);
}
} // namespace

TEST (MatchGains, QuietestTrackSetsTheLevelAndTheLoudestPeakSitsJustBelowFullScale)
{
    Slots slots;
    measured (slots, 0, -14.0, -1.0);
    measured (slots, 1, -20.0, -8.0);

    const auto result = computeMatchGains (slots);

    EXPECT_NEAR (slots[0].matchGainDb, 0.9, 1.0e-12);
    EXPECT_NEAR (slots[1].matchGainDb, 6.9, 1.0e-12);
    EXPECT_NEAR (result.trackGains[0], 1.1092f, 0.0001f);
    EXPECT_NEAR (result.trackGains[1], 2.2131f, 0.0001f);
    EXPECT_EQ (twoDecimals (result.matchedLoudness), "-13.10");
    EXPECT_EQ (result.outputGain, 1.0f);

    for (size_t i = 2; i < slots.size(); ++i)
    {
        EXPECT_EQ (slots[i].matchGainDb, 0.0);
        EXPECT_EQ (result.trackGains[i], 0.0f);
    }
}

TEST (MatchGains, OnlySilentTracksAreRaisedToTheCeilingFromTheDefaultTarget)
{
    Slots slots;
    measured (slots, 0, -120.0, -120.0);
    measured (slots, 1, -120.0, -120.0);

    const auto result = computeMatchGains (slots);

    EXPECT_NEAR (slots[0].matchGainDb, 119.9, 1.0e-9);
    EXPECT_NEAR (slots[1].matchGainDb, 119.9, 1.0e-9);
    EXPECT_EQ (twoDecimals (result.matchedLoudness), "96.90");
    EXPECT_EQ (result.outputGain, 1.0f);
}

TEST (MatchGains, EmptySlotBetweenLoadedOnesStaysSilent)
{
    Slots slots;
    measured (slots, 0, -18.0, -3.0);
    measured (slots, 2, -16.0, -2.0);

    const auto result = computeMatchGains (slots);

    EXPECT_EQ (slots[1].matchGainDb, 0.0);
    EXPECT_EQ (result.trackGains[1], 0.0f);
    EXPECT_GT (result.trackGains[0], 0.0f);
    EXPECT_GT (result.trackGains[2], 0.0f);
}

TEST (MatchGains, TrackWithoutLoudnessGetsNoCorrectionButItsPeakCounts)
{
    // Slot 1 is too short for a loudness, but its peak at -0.5 dBTP limits the common gain.
    Slots slots;
    measured (slots, 0, -20.0, -10.0);
    measured (slots, 1, -120.0, -0.5);

    const auto result = computeMatchGains (slots);

    EXPECT_NEAR (slots[0].matchGainDb, 0.4, 1.0e-12);
    EXPECT_NEAR (slots[1].matchGainDb, 0.4, 1.0e-12);
    EXPECT_EQ (twoDecimals (result.matchedLoudness), "-19.60");
}

TEST (MatchGains, GainAtOrBelowMinusOneHundredDecibelsMutesTheTrack)
{
    // Slot 0 is 110 dB louder than the quiet slot 1, whose single click at -0.1 dBTP leaves
    // no room for a common lift, so slot 0 ends at -110 dB.
    Slots slots;
    measured (slots, 0, 10.0, -60.0);
    measured (slots, 1, -100.0, -0.1);

    const auto result = computeMatchGains (slots);

    EXPECT_NEAR (slots[0].matchGainDb, -110.0, 1.0e-9);
    EXPECT_EQ (result.trackGains[0], 0.0f);
    EXPECT_GT (result.trackGains[1], 0.0f);
}
