/*
 * Finds the loudness range by reordering `powers` in place. One partition moves the blocks above
 * the absolute gate to the front, and a second partition picks out those also above the relative
 * gate. The percentiles are then selected with nth_element inside that kept front part only.
 */
#include "analysis/LoudnessRange.h"

#include "analysis/LoudnessScale.h"

#include <algorithm>
#include <cmath>

double loudnessRangeOf (std::vector<double>& powers)
{
    const auto absoluteGate = LoudnessScale::powerOfLevel (LoudnessScale::absoluteGate);
    auto gated = std::partition (powers.begin(), powers.end(), [absoluteGate] (double p)
                                 { return p > absoluteGate; });

    const auto count = (size_t) (gated - powers.begin());

    if (count == 0)
        return LoudnessScale::unmeasurable;

    double sum = 0.0;

    for (auto it = powers.begin(); it != gated; ++it)
        sum += *it;

    // The relative gate is the mean gated power times 10^(-20/10), one hundredth of it. For
    // example, a mean of 1e-3 gives a gate of 1e-5.
    const auto relativeGate = sum / (double) count * std::pow (10.0, -LoudnessScale::rangeGateDistance / 10.0);
    gated = std::partition (powers.begin(), gated, [relativeGate] (double p)
                            { return p > relativeGate; });
    const auto kept = (size_t) (gated - powers.begin());

    if (kept == 0)
        return LoudnessScale::unmeasurable;

    // Nearest rank, rounded, as the reference meters pick their percentiles.
    const auto rank = [kept] (double fraction)
    { return (size_t) ((double) (kept - 1) * fraction + 0.5); };

    // With 11 kept blocks, low is (size_t) (10 * 0.10 + 0.5) = 1 and high is (size_t) (10 * 0.95 +
    // 0.5) = 10.
    const auto low = rank (0.10), high = rank (0.95);
    std::nth_element (powers.begin(), powers.begin() + (std::ptrdiff_t) low, gated);
    const auto lowPower = powers[low];
    // The second selection reorders the same range again, so lowPower has to be read before it
    // runs.
    std::nth_element (powers.begin(), powers.begin() + (std::ptrdiff_t) high, gated);
    const auto highPower = powers[high];

    return std::max (0.0, LoudnessScale::levelOfPower (highPower) - LoudnessScale::levelOfPower (lowPower));
}
