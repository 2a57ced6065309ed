#include "blindtest/BlindTestStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

using namespace BlindTestStatistics;

namespace
{
/** Exact sums of products of three counts of up to 10! each. */
__extension__ typedef unsigned __int128 Wide;

/** Counts, by brute force, the permutations of n items with each number of fixed points. */
std::vector<std::int64_t> enumerateFixedPoints (int n)
{
    std::vector<int> permutation ((size_t) n);
    std::iota (permutation.begin(), permutation.end(), 0);
    std::vector<std::int64_t> counts ((size_t) n + 1, 0);

    do
    {
        int fixed = 0;

        for (int i = 0; i < n; ++i)
            fixed += permutation[(size_t) i] == i ? 1 : 0;

        ++counts[(size_t) fixed];
    } while (std::next_permutation (permutation.begin(), permutation.end()));

    return counts;
}

std::int64_t factorial (int n)
{
    std::int64_t f = 1;

    for (int i = 2; i <= n; ++i)
        f *= i;

    return f;
}

std::int64_t choose (int n, int k)
{
    std::int64_t c = 1;

    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;

    return c;
}

/** Agreement to about twelve significant digits, or within 1e-300 for values that are 0. */
void expectClose (double actual, long double expected, const std::string& what)
{
    const auto tolerance = std::max (1.0e-300L, std::fabs (expected) * 1.0e-12L);
    EXPECT_LE (std::fabs ((long double) actual - expected), tolerance) << what << ": " << actual << " vs " << (double) expected;
}

/** Every way to split `rounds` into counts over the outcomes of one round, with the
    probability of a total: sum over count vectors of multinomial * product of p^count. This
    walks the outcomes one by one with exact binomial coefficients in long double. */
std::vector<long double> totalsByCompositions (const std::vector<std::int64_t>& perRoundCounts, int rounds)
{
    const auto outcomes = (int) perRoundCounts.size();
    long double whole = 0.0L;

    for (const auto c : perRoundCounts)
        whole += (long double) c;

    std::vector<long double> totals ((size_t) (outcomes - 1) * (size_t) rounds + 1, 0.0L);

    // Recursively: outcome k takes `take` of the rounds left; the weight is C(left, take) p_k^take.
    std::function<void (int, int, int, long double)> walk = [&] (int k, int left, int total, long double weight)
    {
        if (k == outcomes - 1)
        {
            const auto p = (long double) perRoundCounts[(size_t) k] / whole;
            totals[(size_t) (total + k * left)] += weight * std::pow (p, (long double) left);
            return;
        }

        const auto p = (long double) perRoundCounts[(size_t) k] / whole;

        for (int take = 0; take <= left; ++take)
            walk (k + 1, left - take, total + k * take, weight * (long double) choose (left, take) * std::pow (p, (long double) take));
    };

    walk (0, rounds, 0, 1.0L);
    return totals;
}
} // namespace

TEST (BlindTestStatistics, FixedPointDistributionMatchesEveryPermutation)
{
    for (const auto n : {1, 2, 3, 4, 6, 10})
    {
        const auto counts = enumerateFixedPoints (n);
        const auto distribution = fixedPointDistribution (n);
        ASSERT_EQ (distribution.size(), counts.size()) << n;

        for (size_t k = 0; k < counts.size(); ++k)
            expectClose (distribution[k], (long double) counts[k] / (long double) factorial (n),
                         "n " + std::to_string (n) + " k " + std::to_string (k));
    }

    EXPECT_TRUE (fixedPointDistribution (0).empty());
}

TEST (BlindTestStatistics, TwoTracksGiveTheOneSidedBinomialTest)
{
    // With two tracks a round is all right (2 matches) or all wrong (0): P(total >= 2j) is
    // the binomial tail P(X >= j) at p = 1/2.
    for (const auto rounds : {1, 3, 12})
    {
        for (int correctRounds = 0; correctRounds <= rounds; ++correctRounds)
        {
            std::int64_t ways = 0;

            for (int j = correctRounds; j <= rounds; ++j)
                ways += choose (rounds, j);

            const auto expected = (long double) ways / std::pow (2.0L, (long double) rounds);
            const auto what = std::to_string (rounds) + " rounds, " + std::to_string (correctRounds) + " right";
            expectClose (identificationPValue (2, rounds, 2 * correctRounds), expected, what);

            // An odd total cannot happen, so it needs the next even one.
            if (correctRounds > 0)
                expectClose (identificationPValue (2, rounds, 2 * correctRounds - 1), expected, what + " (odd)");
        }
    }

    EXPECT_DOUBLE_EQ (identificationPValue (2, 12, 24), 1.0 / 4096.0);
    EXPECT_DOUBLE_EQ (identificationPValue (2, 12, 18), 299.0 / 4096.0);
}

TEST (BlindTestStatistics, ThreeTracksMatchEveryAnswerEnumerated)
{
    // One round of three: 2 of 6 answers get nothing right, 3 get one, 1 gets all three.
    EXPECT_DOUBLE_EQ (identificationPValue (3, 1, 1), 4.0 / 6.0);
    EXPECT_DOUBLE_EQ (identificationPValue (3, 1, 2), 1.0 / 6.0);
    EXPECT_DOUBLE_EQ (identificationPValue (3, 1, 3), 1.0 / 6.0);
    EXPECT_DOUBLE_EQ (identificationPValue (3, 1, 4), 0.0);

    // Three rounds: every one of the 6^3 answer triples against a fixed truth.
    const std::vector<int> matchesOfAnswer{3, 1, 1, 0, 0, 1}; // the permutations of 3 in lexicographic order
    std::vector<std::int64_t> totals (10, 0);

    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
            for (int c = 0; c < 6; ++c)
                ++totals[(size_t) (matchesOfAnswer[(size_t) a] + matchesOfAnswer[(size_t) b] + matchesOfAnswer[(size_t) c])];

    for (int observed = 0; observed <= 10; ++observed)
    {
        std::int64_t atLeast = 0;

        for (int t = std::max (0, observed); t < 10; ++t)
            atLeast += totals[(size_t) t];

        expectClose (identificationPValue (3, 3, observed), (long double) atLeast / 216.0L, "3 rounds, " + std::to_string (observed));
    }

    // Twelve rounds: 6^12 answers are too many to list, so count them by how many rounds got
    // 0, 1 and 3 matches (2, 3 and 1 ways each), exactly in 64 bits.
    std::vector<std::int64_t> ways (37, 0);

    for (int zero = 0; zero <= 12; ++zero)
    {
        for (int one = 0; zero + one <= 12; ++one)
        {
            const auto three = 12 - zero - one;
            auto count = choose (12, zero) * choose (12 - zero, one);

            for (int i = 0; i < zero; ++i)
                count *= 2;

            for (int i = 0; i < one; ++i)
                count *= 3;

            ways[(size_t) (one + 3 * three)] += count;
        }
    }

    const auto all = (long double) std::pow (6.0L, 12.0L);

    for (int observed = 0; observed <= 37; ++observed)
    {
        std::int64_t atLeast = 0;

        for (int t = observed; t <= 36; ++t)
            atLeast += ways[(size_t) t];

        expectClose (identificationPValue (3, 12, observed), (long double) atLeast / all, "12 rounds, " + std::to_string (observed));
    }
}

TEST (BlindTestStatistics, TenTracksMatchEnumeratedPermutations)
{
    const auto perRound = enumerateFixedPoints (10);
    const auto all = (long double) factorial (10);

    for (int observed = 0; observed <= 11; ++observed)
    {
        std::int64_t atLeast = 0;

        for (int t = observed; t <= 10; ++t)
            atLeast += perRound[(size_t) t];

        expectClose (identificationPValue (10, 1, observed), (long double) atLeast / all, "1 round, " + std::to_string (observed));
    }

    // Three rounds, exactly: (10!)^3 fits in 128 bits.
    std::vector<Wide> ways (31, 0);

    for (int a = 0; a <= 10; ++a)
        for (int b = 0; b <= 10; ++b)
            for (int c = 0; c <= 10; ++c)
                ways[(size_t) (a + b + c)] += (Wide) perRound[(size_t) a] * (Wide) perRound[(size_t) b] * (Wide) perRound[(size_t) c];

    const auto allThree = (long double) all * all * all;

    for (int observed = 0; observed <= 30; ++observed)
    {
        Wide atLeast = 0;

        for (int t = observed; t <= 30; ++t)
            atLeast += ways[(size_t) t];

        expectClose (identificationPValue (10, 3, observed), (long double) atLeast / allThree, "3 rounds, " + std::to_string (observed));
    }

    // Twelve rounds: summed over how many rounds had each number of matches.
    const auto twelve = totalsByCompositions (perRound, 12);

    for (int observed = 0; observed <= 120; observed += 3)
    {
        long double atLeast = 0.0L;

        for (int t = observed; t <= 120; ++t)
            atLeast += twelve[(size_t) t];

        expectClose (identificationPValue (10, 12, observed), atLeast, "12 rounds, " + std::to_string (observed));
    }
}

TEST (BlindTestStatistics, NoEvidenceGivesOne)
{
    EXPECT_EQ (identificationPValue (3, 0, 0), 1.0);
    EXPECT_EQ (identificationPValue (3, 5, 0), 1.0);
    EXPECT_EQ (favouritePValue (3, 0, 0), 1.0);
    EXPECT_EQ (favouritePValue (4, 3, 8), 0.0);
}

TEST (BlindTestStatistics, FavouriteTestMatchesEveryOutcomeEnumerated)
{
    for (const auto n : {2, 3, 4})
    {
        for (int rounds = 1; rounds <= 6; ++rounds)
        {
            // Every sequence of favourites, as a number in base n.
            std::int64_t outcomes = 1;

            for (int r = 0; r < rounds; ++r)
                outcomes *= n;

            std::vector<std::int64_t> byMaximum ((size_t) rounds + 1, 0);

            for (std::int64_t code = 0; code < outcomes; ++code)
            {
                std::vector<int> counts ((size_t) n, 0);

                for (auto rest = code, r = (std::int64_t) 0; r < rounds; ++r, rest /= n)
                    ++counts[(size_t) (rest % n)];

                ++byMaximum[(size_t) *std::max_element (counts.begin(), counts.end())];
            }

            for (int observed = 1; observed <= rounds; ++observed)
            {
                std::int64_t atLeast = 0;

                for (int m = observed; m <= rounds; ++m)
                    atLeast += byMaximum[(size_t) m];

                expectClose (favouritePValue (n, rounds, observed), (long double) atLeast / (long double) outcomes,
                             std::to_string (n) + " tracks, " + std::to_string (rounds) + " rounds, max " + std::to_string (observed));
            }
        }
    }

    // By hand: three rounds of two tracks always have a favourite chosen at least twice, and
    // the same one three times in 2 of 8 sequences.
    EXPECT_NEAR (favouritePValue (2, 3, 2), 1.0, 1.0e-14);
    EXPECT_NEAR (favouritePValue (2, 3, 3), 0.25, 1.0e-14);
}

TEST (BlindTestStatistics, ManyRoundsStayProbabilities)
{
    // Long tests must neither overflow nor lose the small tail.
    const auto strong = favouritePValue (10, 100, 100);
    EXPECT_GT (strong, 0.0);
    EXPECT_NEAR (std::log10 (strong), 1.0 - 100.0, 1.0e-6) << "10 * (1/10)^100";

    double previous = 1.0;

    for (int observed = 0; observed <= 200; observed += 25)
    {
        const auto p = favouritePValue (10, 200, observed);
        EXPECT_LE (p, previous + 1.0e-12) << observed;
        EXPECT_GE (p, 0.0);
        previous = p;
    }

    const auto perfect = identificationPValue (10, 20, 200);
    EXPECT_NEAR (std::log10 (perfect), -20.0 * std::log10 (3628800.0), 1.0e-6);
}

TEST (BlindTestStatistics, PlainWordsBesideEveryPValue)
{
    const struct
    {
        double p;
        Evidence evidence;
        const char* text;
    } cases[] = {
        {0.003, Evidence::identification, "p = 0.003: unlikely to be guessing"},
        {0.0004, Evidence::identification, "p = 0.00040: very unlikely to be guessing"},
        {0.03, Evidence::preference, "p = 0.030: probably not chance"},
        {0.11, Evidence::preference, "p = 0.110: could well be chance"},
        {0.5, Evidence::identification, "p = 0.500: consistent with guessing"},
        {1.0, Evidence::identification, "p = 1.000: consistent with guessing"},
        {1.0e-9, Evidence::identification, "p < 0.000001: very unlikely to be guessing"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (describePValue (c.p, c.evidence), juce::String (c.text)) << c.p;
}
