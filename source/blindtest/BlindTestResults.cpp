/*
 * Turns a session's kept rounds into per-track and overall results. A first pass maps each letter
 * back to its hidden track through round.order and collects ratings, favourites and correct
 * identifications. A second pass computes each track's mean and sample standard deviation. The
 * largest favourite count then feeds the preference p-value, and the correct matches feed the
 * identification p-value.
 */
#include "blindtest/BlindTestResults.h"

#include "blindtest/BlindTestStatistics.h"

#include <algorithm>
#include <cmath>

BlindTestResults summariseBlindTest (const BlindTestSession& session)
{
    BlindTestResults results;
    results.kind = session.getKind();
    results.tracks = session.getNumTracks();
    results.rounds = (int) session.getRounds().size();
    results.perTrack.resize ((size_t) results.tracks);

    std::vector<std::vector<int>> ratings ((size_t) results.tracks);

    for (int t = 0; t < results.tracks; ++t)
        results.perTrack[(size_t) t].name = session.getTrackNames()[t];

    for (const auto& round : session.getRounds())
    {
        for (int letter = 0; letter < (int) round.order.size(); ++letter)
        {
            const auto track = round.order[(size_t) letter];
            auto& result = results.perTrack[(size_t) track];

            // A rating of 0 means unrated and is left out, so identification rounds, whose ratings
            // all stay 0, add no ratings.
            if (round.ratings[(size_t) letter] > 0)
                ratings[(size_t) track].push_back (round.ratings[(size_t) letter]);

            if (round.favourite == letter)
                ++result.favourites;

            // identified stays -1 in preference rounds, and -1 never equals a track, so no matches
            // are counted there.
            if (round.identified[(size_t) letter] == track)
            {
                ++result.identifiedCorrectly;
                ++results.correctMatches;
            }
        }
    }

    for (int t = 0; t < results.tracks; ++t)
    {
        const auto& given = ratings[(size_t) t];
        auto& result = results.perTrack[(size_t) t];

        if (given.empty())
            continue;

        double sum = 0.0;

        for (const auto r : given)
            sum += r;

        result.meanRating = sum / (double) given.size();

        if (given.size() > 1)
        {
            double squares = 0.0;

            for (const auto r : given)
                squares += ((double) r - result.meanRating) * ((double) r - result.meanRating);

            // Dividing by n - 1 gives the sample deviation: ratings 3 and 5 have mean 4, squares
            // 2, and spread sqrt(2 / 1) ≈ 1.41.
            result.ratingSpread = std::sqrt (squares / (double) (given.size() - 1));
        }
    }

    // A test with no rounds leaves every count at 0, and mostFavourites keeps its start value of
    // 0.
    for (const auto& track : results.perTrack)
        results.mostFavourites = std::max (results.mostFavourites, track.favourites);

    results.pValue = results.kind == BlindTestKind::identification
                         ? BlindTestStatistics::identificationPValue (results.tracks, results.rounds, results.correctMatches)
                         : BlindTestStatistics::favouritePValue (results.tracks, results.rounds, results.mostFavourites);
    return results;
}
