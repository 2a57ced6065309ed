#pragma once

#include <cmath>

/** The levels and gates that every loudness figure shares. */
namespace LoudnessScale
{
inline constexpr double unmeasurable = -120.0;
inline constexpr double absoluteGate = -70.0;
inline constexpr double integratedGateDistance = 10.0;
inline constexpr double rangeGateDistance = 20.0;
inline constexpr double offset = -0.691;

/** The level in LUFS of a weighted mean square; the tiny addend keeps silence finite. */
inline double levelOfPower (double power)
{
    return 10.0 * std::log10 (power + 1.0e-12) + offset;
}

/** The weighted mean square whose level is `level` (ignoring the addend). */
inline double powerOfLevel (double level)
{
    return std::pow (10.0, (level - offset) / 10.0);
}
} // namespace LoudnessScale
