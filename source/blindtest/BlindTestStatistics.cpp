#include "blindtest/BlindTestStatistics.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The binomial probabilities of 0..trials successes at probability q, each term computed
    from logarithms of factorials so that thousands of trials neither overflow nor underflow
    into nonsense. */
std::vector<double> binomialDistribution (int trials, double q)
{
    std::vector<double> terms ((size_t) trials + 1, 0.0);

    if (q >= 1.0)
    {
        terms[(size_t) trials] = 1.0;
        return terms;
    }

    const auto logQ = std::log (q);
    const auto logRest = std::log1p (-q);
    const auto logTrials = std::lgamma ((double) trials + 1.0);

    for (int c = 0; c <= trials; ++c)
        terms[(size_t) c] = std::exp (logTrials - std::lgamma ((double) c + 1.0) - std::lgamma ((double) (trials - c) + 1.0) + (double) c * logQ + (double) (trials - c) * logRest);

    return terms;
}
} // namespace

namespace BlindTestStatistics
{
std::vector<double> fixedPointDistribution (int n)
{
    if (n < 1)
        return {};

    // Derangements !m, then rencontres D(n, k) = C(n, k) * !(n - k); all exact in 64 bits
    // for the ten tracks the window holds, and still exact as doubles up to 20.
    std::vector<double> derangements ((size_t) n + 1, 0.0);
    derangements[0] = 1.0;

    for (int m = 2; m <= n; ++m)
        derangements[(size_t) m] = (double) (m - 1) * (derangements[(size_t) m - 1] + derangements[(size_t) m - 2]);

    double factorial = 1.0;

    for (int m = 2; m <= n; ++m)
        factorial *= (double) m;

    std::vector<double> distribution ((size_t) n + 1, 0.0);
    double choose = 1.0;

    for (int k = 0; k <= n; ++k)
    {
        distribution[(size_t) k] = choose * derangements[(size_t) (n - k)] / factorial;
        choose = choose * (double) (n - k) / (double) (k + 1);
    }

    return distribution;
}

std::vector<double> totalMatchesDistribution (int n, int rounds)
{
    const auto single = fixedPointDistribution (n);

    if (single.empty() || rounds < 0)
        return {};

    std::vector<double> total{1.0};

    for (int r = 0; r < rounds; ++r)
    {
        std::vector<double> next (total.size() + single.size() - 1, 0.0);

        for (size_t t = 0; t < total.size(); ++t)
            if (total[t] > 0.0)
                for (size_t k = 0; k < single.size(); ++k)
                    next[t + k] += total[t] * single[k];

        total = std::move (next);
    }

    return total;
}

double identificationPValue (int n, int rounds, int observedTotal)
{
    if (observedTotal <= 0 || rounds <= 0 || n < 1)
        return 1.0;

    const auto distribution = totalMatchesDistribution (n, rounds);

    // The upper tail summed from its smallest terms up: no subtraction, so a tiny p keeps
    // its relative precision.
    double tail = 0.0;

    for (auto t = (int) distribution.size() - 1; t >= observedTotal; --t)
        tail += distribution[(size_t) t];

    return std::min (1.0, tail);
}

double favouritePValue (int n, int rounds, int observedMaximum)
{
    if (n < 1 || rounds <= 0 || observedMaximum <= 0)
        return 1.0;

    if (observedMaximum > rounds)
        return 0.0;

    // reached[r]: the probability that, with r favourites left for the tracks not yet
    // visited, one of those tracks gets at least observedMaximum of them. The first track
    // takes a binomial share of the rounds at 1 / (tracks remaining); either that share
    // reaches the maximum or the rest is passed on. Every term is a sum of products of
    // probabilities, so small results keep their precision.
    std::vector<double> reached ((size_t) rounds + 1, 0.0);

    for (int r = observedMaximum; r <= rounds; ++r)
        reached[(size_t) r] = 1.0;

    for (int remaining = 2; remaining <= n; ++remaining)
    {
        std::vector<double> next ((size_t) rounds + 1, 0.0);

        for (int r = 0; r <= rounds; ++r)
        {
            const auto share = binomialDistribution (r, 1.0 / (double) remaining);
            double sum = 0.0;

            for (int c = 0; c <= r; ++c)
                sum += share[(size_t) c] * (c >= observedMaximum ? 1.0 : reached[(size_t) (r - c)]);

            next[(size_t) r] = sum;
        }

        reached = std::move (next);
    }

    return std::min (1.0, reached[(size_t) rounds]);
}

juce::String formatPValue (double p)
{
    if (p >= 0.001)
        return "p = " + juce::String (p, 3);

    if (p >= 0.000001)
    {
        const auto decimals = 1 - (int) std::floor (std::log10 (p));
        return "p = " + juce::String (p, decimals);
    }

    return "p < 0.000001";
}

juce::String plainWords (double p, Evidence evidence)
{
    const juce::String chance = evidence == Evidence::identification ? "guessing" : "chance";

    if (p < 0.001)
        return "very unlikely to be " + chance;

    if (p < 0.01)
        return "unlikely to be " + chance;

    if (p < 0.05)
        return "probably not " + chance;

    if (p < 0.2)
        return "could well be " + chance;

    return "consistent with " + chance;
}

juce::String describePValue (double p, Evidence evidence)
{
    return formatPValue (p) + ": " + plainWords (p, evidence);
}
} // namespace BlindTestStatistics
