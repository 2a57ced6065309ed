#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Exact chance probabilities for blind test results. Nothing here is simulated: each value is
    the probability, under pure guessing, of a result at least as strong as the one observed. */
namespace BlindTestStatistics
{
/** The distribution of the number of fixed points of a uniformly random permutation of n
    items (the rencontres numbers divided by n!): entry k is the probability of exactly k.
    Empty for n < 1. */
std::vector<double> fixedPointDistribution (int n);

/** The distribution of the total of correct matches over rounds of n tracks each, if every
    round's answer were a uniformly random assignment: the rounds' fixed-point distributions
    convolved. Entry t is the probability of exactly t. */
std::vector<double> totalMatchesDistribution (int n, int rounds);

/** The probability of at least `observedTotal` correct matches in `rounds` rounds of n
    tracks under uniformly random assignments. 1 for no rounds or a total of 0 or less. */
double identificationPValue (int n, int rounds, int observedTotal);

/** The probability, when each of `rounds` favourites is one of n tracks chosen with equal
    probability, that some track is chosen at least `observedMaximum` times. Exact, from the
    multinomial distribution by dynamic programming over the tracks. */
double favouritePValue (int n, int rounds, int observedMaximum);

/** What kind of guessing a p-value speaks about, for the words beside it. */
enum class Evidence
{
    identification,
    preference
};

/** "p = 0.003" for p of 0.001 or more (three decimals), two significant digits below, and
    "p < 0.000001" for anything smaller. */
juce::String formatPValue (double p);

/** A plain verdict for a p-value, such as "very unlikely to be guessing". */
juce::String plainWords (double p, Evidence evidence);

/** "p = 0.003: very unlikely to be guessing". */
juce::String describePValue (double p, Evidence evidence);
} // namespace BlindTestStatistics
