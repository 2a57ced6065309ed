/*
 * Checks computeMatchGains on arrays of track slots. The quietest measurable track sets the common
 * level, and every track is then lifted together until the loudest true peak sits at -0.1 dBTP or
 * the lift reaches its cap. The result carries dB gains written back into the slots and linear
 * gains in trackGains. Slots never loaded get no gain at all, unmeasurable ones stay at 0 dB, and
 * gains at or below -100 dB become silence.
 */
#include "analysis/MatchGains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Slots = std::array<TrackSlot, numSlots>;

// Marks slot i as loaded with the given measurements; the stale gain shows that each expected gain
// is written afresh rather than left over.
void measured (Slots& slots, size_t i, double loudness, double truePeak)
{
    slots[i].loaded = true;
    slots[i].loudness = loudness;
    slots[i].truePeak = truePeak;
    slots[i].matchGainDb = 12.3; // stale value from an earlier match
}

// Formats with exactly two decimals, so a loudness of -13.1 compares as "-13.10" without needing a
// tolerance.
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

    // Matching to the quietest track (-20) gives -6 dB and 0 dB, which leaves the peaks at -7 and
    // -8. A common lift of 6.9 dB then puts -7 at -0.1, giving gains of 0.9 and 6.9 dB, linear
    // 1.1092 and 2.2131, and a loudness of -13.1.
    const auto result = computeMatchGains (slots);

    EXPECT_NEAR (slots[0].matchGainDb, 0.9, 1.0e-12);
    EXPECT_NEAR (slots[1].matchGainDb, 6.9, 1.0e-12);
    EXPECT_NEAR (result.trackGains[0], 1.1092f, 0.0001f);
    EXPECT_NEAR (result.trackGains[1], 2.2131f, 0.0001f);
    EXPECT_EQ (twoDecimals (result.matchedLoudness), "-13.10");
    EXPECT_EQ (result.outputGain, 1.0f);

    // Slots that were never loaded get 0 dB and a linear gain of 0, not 1.
    for (size_t i = 2; i < slots.size(); ++i)
    {
        EXPECT_EQ (slots[i].matchGainDb, 0.0);
        EXPECT_EQ (result.trackGains[i], 0.0f);
    }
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

TEST (MatchGains, NearSilentTracksAreNeverRaisedBeyondTheCapAndUnmeasurableOnesStayAtZero)
{
    // -120 is the reading the measurements give when there is nothing to measure.
    constexpr double none = -120.0;

    struct Track
    {
        double loudness, truePeak;
    };

    struct Case
    {
        const char* description;
        std::vector<Track> tracks;
        bool matched;
        std::vector<double> gainsDb;
        double matchedLoudness;
    };

    // Traced like the first test. The fourth case lifts its -65 quietest track by 24 dB instead of
    // the 44.9 dB its peaks would allow. The fifth stops at 14.9 dB, when its -15 peak reaches
    // -0.1. The sixth matches to -26 and lifts by 11.9 dB, ignoring the third track's -0.1 peak.
    const Case cases[] = {
        {"two silent tracks: nothing to match", {{none, none}, {none, none}}, false, {0.0, 0.0}, none},
        {"two tracks below the gate with a noise peak", {{none, -60.0}, {none, -58.0}}, false, {0.0, 0.0}, none},
        {"one measurable track and one silent", {{-20.0, -3.0}, {none, none}}, false, {0.0, 0.0}, none},
        {"two quiet tracks rise by the cap only", {{-60.0, -40.0}, {-65.0, -45.0}}, true, {24.0 - 5.0, 24.0}, -41.0},
        {"a quiet pair held below the cap by its peak", {{-40.0, -10.0}, {-45.0, -30.0}}, true, {9.9, 14.9}, -30.1},
        {"an unmeasurable track stays at 0 dB and limits nobody",
         {{-20.0, -10.0}, {-26.0, -12.0}, {none, -0.1}},
         true,
         {5.9, 11.9, 0.0},
         -14.1},
    };

    for (const auto& c : cases)
    {
        Slots slots;

        for (size_t i = 0; i < c.tracks.size(); ++i)
            measured (slots, i, c.tracks[i].loudness, c.tracks[i].truePeak);

        const auto result = computeMatchGains (slots);
        EXPECT_EQ (result.matched, c.matched) << c.description;
        EXPECT_NEAR (result.matchedLoudness, c.matchedLoudness, 1.0e-9) << c.description;
        EXPECT_EQ (result.outputGain, 1.0f) << c.description;

        for (size_t i = 0; i < c.tracks.size(); ++i)
        {
            EXPECT_NEAR (slots[i].matchGainDb, c.gainsDb[i], 1.0e-9) << c.description << ", track " << i;
            EXPECT_LE (slots[i].matchGainDb, MatchGains::largestRaiseDb) << c.description;
            // Unmatched slots expect 0 dB, which is a linear gain of exactly 1.
            EXPECT_NEAR (result.trackGains[i], std::pow (10.0, c.gainsDb[i] / 20.0), 1.0e-5) << c.description;
        }
    }
}

TEST (MatchGains, GainAtOrBelowMinusOneHundredDecibelsMutesTheTrack)
{
    // Slot 0 is 110 dB louder than the quiet slot 1, whose single click at -0.1 dBTP leaves
    // no room for a common lift, so slot 0 ends at -110 dB.
    Slots slots;
    measured (slots, 0, 10.0, -60.0);
    measured (slots, 1, -100.0, -0.1);

    const auto result = computeMatchGains (slots);

    // -110 dB lies below the -100 dB limit, so the linear gain is 0 rather than about 3e-6.
    EXPECT_NEAR (slots[0].matchGainDb, -110.0, 1.0e-9);
    EXPECT_EQ (result.trackGains[0], 0.0f);
    EXPECT_GT (result.trackGains[1], 0.0f);
}
