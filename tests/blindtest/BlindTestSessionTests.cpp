/*
 * Tests how a blind test session takes rounds and answers and how summariseBlindTest turns
 * completed rounds into results. A round's order gives the track under each letter and must be a
 * permutation of the track indices. Preference rounds take ratings from 1 to 5 and one favourite,
 * identification rounds take a track name per letter, and a round is complete only when every
 * letter has its answer. The results are counted per original track, not per letter, over every
 * completed round.
 */
#include "blindtest/BlindTestResults.h"
#include "blindtest/BlindTestSession.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
BlindTestSession threeTracks (BlindTestKind kind)
{
    return BlindTestSession (kind, {"a.wav", "b.wav", "c.wav"}, {"A", "B", "C"});
}
} // namespace

TEST (BlindTestSession, RefusesAnOrderThatIsNoPermutation)
{
    auto session = threeTracks (BlindTestKind::preference);

    // Refused in turn: too short, a repeated track, a track index past the end, and a negative
    // index.
    for (const auto& order : std::vector<std::vector<int>>{{0, 1}, {0, 1, 1}, {0, 1, 3}, {-1, 0, 1}})
        EXPECT_FALSE (session.beginRound (order, {}, false));

    EXPECT_TRUE (session.beginRound ({2, 0, 1}, {}, false));
    // Only one round can be open at a time; completeRound has to close it first.
    EXPECT_FALSE (session.beginRound ({0, 1, 2}, {}, false)) << "the first round is still open";
}

TEST (BlindTestSession, PreferenceRoundIsCompleteWithEveryRatingAndAFavourite)
{
    auto session = threeTracks (BlindTestKind::preference);
    ASSERT_TRUE (session.beginRound ({0, 1, 2}, {}, false));

    // Ratings 0 and 6 fall outside 1 to 5, and letter 3 does not exist among three letters.
    EXPECT_FALSE (session.rate (0, 0, 1.0));
    EXPECT_FALSE (session.rate (0, 6, 1.0));
    EXPECT_FALSE (session.rate (3, 3, 1.0));
    EXPECT_FALSE (session.identify (0, 0, 1.0)) << "a preference test names no tracks";

    EXPECT_TRUE (session.rate (0, 4, 1.0));
    EXPECT_TRUE (session.rate (1, 2, 2.0));
    EXPECT_TRUE (session.rate (2, 5, 3.0));
    EXPECT_FALSE (session.isCurrentRoundComplete()) << "no favourite yet";
    EXPECT_FALSE (session.canFinish());

    EXPECT_TRUE (session.markFavourite (1, 4.0));
    EXPECT_TRUE (session.markFavourite (2, 5.0));
    EXPECT_EQ (session.getCurrentRound()->favourite, 2) << "one favourite: the last one marked";
    EXPECT_TRUE (session.isCurrentRoundComplete());
    // Three ratings and two favourite marks make five answers, every one kept with its time.
    EXPECT_EQ (session.getCurrentRound()->answers.size(), 5u) << "every answer is kept, changed ones too";

    ASSERT_TRUE (session.completeRound());
    EXPECT_FALSE (session.hasCurrentRound());
    EXPECT_EQ (session.getRounds().size(), 1u);
}

TEST (BlindTestSession, IdentificationNamesEachTrackOnce)
{
    auto session = threeTracks (BlindTestKind::identification);
    ASSERT_TRUE (session.beginRound ({1, 2, 0}, {}, true));

    EXPECT_FALSE (session.rate (0, 3, 0.0));
    EXPECT_FALSE (session.identify (0, 3, 0.0));

    EXPECT_TRUE (session.identify (0, 1, 1.0));
    EXPECT_TRUE (session.identify (1, 1, 2.0));
    const auto& identified = session.getCurrentRound()->identified;
    // Naming track 1 for B takes it away from A, leaving A at -1, the value for an unnamed letter.
    EXPECT_EQ (identified, (std::vector<int>{-1, 1, -1})) << "naming a track again takes it from the first letter";
    EXPECT_FALSE (session.isCurrentRoundComplete());

    EXPECT_TRUE (session.identify (0, 0, 3.0));
    EXPECT_TRUE (session.identify (2, 2, 4.0));
    EXPECT_TRUE (session.isCurrentRoundComplete());
}

TEST (BlindTestSession, FinishKeepsACompleteRoundAndDropsAnOpenOne)
{
    auto session = threeTracks (BlindTestKind::identification);
    ASSERT_TRUE (session.beginRound ({0, 1, 2}, {}, false));

    for (int letter = 0; letter < 3; ++letter)
        session.identify (letter, letter, 1.0);

    ASSERT_TRUE (session.completeRound());
    ASSERT_TRUE (session.beginRound ({2, 1, 0}, {}, false));
    session.identify (0, 2, 1.0);
    // The second round has only one letter named, so completeRound refuses it and leaves it open.
    EXPECT_FALSE (session.completeRound());
    EXPECT_TRUE (session.canFinish()) << "one round is kept";

    // finish keeps the completed first round and drops the open one.
    session.finish();
    EXPECT_EQ (session.getRounds().size(), 1u);
    EXPECT_FALSE (session.hasCurrentRound());

    auto complete = threeTracks (BlindTestKind::identification);
    ASSERT_TRUE (complete.beginRound ({0, 1, 2}, {}, false));

    for (int letter = 0; letter < 3; ++letter)
        complete.identify (letter, 2 - letter, 1.0);

    // This round is never closed with completeRound, but since it is complete, finish keeps it.
    complete.finish();
    EXPECT_EQ (complete.getRounds().size(), 1u) << "a complete round counts when the test ends";
}

TEST (BlindTestResults, SumsRatingsFavouritesAndMatchesPerOriginalTrack)
{
    auto preference = threeTracks (BlindTestKind::preference);

    // Track b sits under a different letter every round and gets 5, 4 and 3.
    const std::vector<std::vector<int>> orders{{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    const std::vector<std::vector<int>> ratings{{1, 5, 2}, {4, 2, 2}, {2, 1, 3}};
    const std::vector<int> favourites{1, 0, 2};

    for (size_t r = 0; r < orders.size(); ++r)
    {
        ASSERT_TRUE (preference.beginRound (orders[r], {}, false));

        for (int letter = 0; letter < 3; ++letter)
            preference.rate (letter, ratings[r][(size_t) letter], 1.0);

        preference.markFavourite (favourites[r], 1.0);
        ASSERT_TRUE (preference.completeRound());
    }

    const auto results = summariseBlindTest (preference);
    EXPECT_EQ (results.rounds, 3);
    EXPECT_DOUBLE_EQ (results.perTrack[1].meanRating, 4.0);
    // A spread of 1.0 for ratings 5, 4 and 3 means the n - 1 form: squares 1 + 0 + 1 = 2, divided
    // by 2, square root 1.
    EXPECT_DOUBLE_EQ (results.perTrack[1].ratingSpread, 1.0);
    EXPECT_EQ (results.perTrack[1].favourites, 3);
    EXPECT_DOUBLE_EQ (results.perTrack[0].meanRating, (1.0 + 2.0 + 1.0) / 3.0);
    // Track a gets 1, 2 and 1: mean 4/3, squared deviations 1/9 + 4/9 + 1/9 = 2/3, divided by 2
    // gives 1/3.
    EXPECT_NEAR (results.perTrack[0].ratingSpread, std::sqrt (1.0 / 3.0), 1.0e-12);
    EXPECT_EQ (results.perTrack[0].favourites + results.perTrack[2].favourites, 0);
    EXPECT_EQ (results.mostFavourites, 3);
    // Three rounds of three choices give 27 sequences of favourites, and in 3 of them one track
    // wins every time.
    EXPECT_NEAR (results.pValue, 3.0 / 27.0, 1.0e-12) << "some track chosen all three times: 3 of 27 sequences";

    auto identification = threeTracks (BlindTestKind::identification);
    const std::vector<std::vector<int>> named{{0, 1, 2}, {0, 2, 1}, {2, 0, 1}};

    for (size_t r = 0; r < orders.size(); ++r)
    {
        ASSERT_TRUE (identification.beginRound (orders[r], {}, false));

        for (int letter = 0; letter < 3; ++letter)
            identification.identify (letter, named[r][(size_t) letter], 1.0);

        ASSERT_TRUE (identification.completeRound());
    }

    // Rounds 1 and 3 are all right; in round 2 only letter B (track c) is.
    const auto matched = summariseBlindTest (identification);
    // Round 2's order {1, 2, 0} against the names {0, 2, 1} agrees only at letter B.
    EXPECT_EQ (matched.correctMatches, 3 + 1 + 3);
    EXPECT_EQ (matched.perTrack[0].identifiedCorrectly, 2);
    EXPECT_EQ (matched.perTrack[1].identifiedCorrectly, 2);
    // Track c is named right in all three rounds; tracks a and b miss round 2.
    EXPECT_EQ (matched.perTrack[2].identifiedCorrectly, 3);
}
