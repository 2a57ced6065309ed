#include "alignsearch/AlignmentResult.h"
#include "alignsearch/OffsetText.h"

#include <gtest/gtest.h>

TEST (AlignmentResult, PlacesTracksSoTheEarliestStartsAtZero)
{
    using Found = std::vector<std::optional<int64_t>>;

    struct Case
    {
        std::vector<int64_t> current;
        Found found;
        std::vector<int64_t> placed;
    };

    const Case cases[] = {
        // B has 12345 extra frames at its start: A waits for it rather than B losing them.
        {{0, 0}, {0, -12345}, {12345, 0}},
        {{0, 0, 0}, {0, 10, 250}, {0, 10, 250}},
        {{500, 0, 0}, {0, -100, 40}, {100, 0, 140}},
        // C could not be aligned and keeps its place relative to A (200 frames after it).
        {{100, 300, 0}, {0, std::nullopt, -50}, {50, 250, 0}},
        {{0, -700}, {0, std::nullopt}, {700, 0}},
        {{}, {}, {}},
    };

    for (const auto& c : cases)
        EXPECT_EQ (AlignmentResult::placeTracks (c.current, c.found), c.placed);
}

TEST (AlignmentResult, SaysWhichTracksCouldNotBeAligned)
{
    const juce::StringArray letters{"A", "B", "C", "D"};

    EXPECT_EQ (AlignmentResult::describe (letters, {0, 5, -3, 0}), "Aligned to A");
    EXPECT_EQ (AlignmentResult::describe (letters, {0, std::nullopt, -3, 0}), "Could not align B");
    EXPECT_EQ (AlignmentResult::describe (letters, {0, std::nullopt, -3, std::nullopt}), "Could not align B, D");
}

TEST (OffsetText, ShowsMillisecondsWithASign)
{
    EXPECT_EQ (offsetText (0, 48000.0), "0.00 ms");
    EXPECT_EQ (offsetText (12345, 48000.0), "+257.19 ms");
    EXPECT_EQ (offsetText (-1, 48000.0), "-0.02 ms");
    EXPECT_EQ (offsetText (-441, 44100.0), "-10.00 ms");
    EXPECT_EQ (offsetText (48, 0.0), "0.00 ms");
}
