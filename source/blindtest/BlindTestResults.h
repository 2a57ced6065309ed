#pragma once

#include "blindtest/BlindTestSession.h"

#include <vector>

/** What a finished test showed, per original track and overall. */
struct BlindTestResults
{
    struct Track
    {
        juce::String name;
        /** Mean of the ratings the track got under whatever letter it had; 0 without ratings. */
        double meanRating = 0.0;
        /** Sample standard deviation of those ratings; 0 with fewer than two. */
        double ratingSpread = 0.0;
        int favourites = 0;
        int identifiedCorrectly = 0;
    };

    BlindTestKind kind = BlindTestKind::preference;
    int rounds = 0;
    int tracks = 0;
    std::vector<Track> perTrack;

    /** Identification: correct matches over all rounds. */
    int correctMatches = 0;
    /** Preference: how often the most chosen favourite was chosen. */
    int mostFavourites = 0;

    /** The chance of a result at least this strong from guessing (see BlindTestStatistics). */
    double pValue = 1.0;
};

/** Sums up the kept rounds of a test: the ratings, favourites and matches of each track, and
    the exact p-value for the test's kind. */
BlindTestResults summariseBlindTest (const BlindTestSession& session);
