#include "analysis/KWeighting.h"

#include <cmath>

KWeighting kWeightingFor (double sampleRate)
{
    KWeighting filter{};

    {
        const auto k = std::tan (5284.078578647628 / sampleRate);
        const auto vh = std::pow (10.0, 0.19999219269866736);
        const auto vb = std::pow (vh, 0.4996667741545416);
        const auto q = 0.7071752369554196;
        const auto a0 = 1.0 + k / q + k * k;

        filter.shelf = {(vh + vb * k / q + k * k) / a0,
                        2.0 * (k * k - vh) / a0,
                        (vh - vb * k / q + k * k) / a0,
                        2.0 * (k * k - 1.0) / a0,
                        (1.0 - k / q + k * k) / a0};
    }

    {
        const auto k = std::tan (119.8061151453059 / sampleRate);
        const auto q = 0.5003270373238773;
        const auto a0 = 1.0 + k / q + k * k;

        // The numerator stays the plain (1, -2, 1): dividing it by a0 as well would lower
        // every reading by a rate-dependent few hundredths of a dB.
        filter.highPass = {1.0,
                           -2.0,
                           1.0,
                           2.0 * (k * k - 1.0) / a0,
                           (1.0 - k / q + k * k) / a0};
    }

    return filter;
}
