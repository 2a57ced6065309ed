#pragma once

/** The 4x oversampling filter of BS.1770-4, Annex 2: 4 phases of 12 taps. Tap k multiplies
    the sample k positions back; phase 3 is phase 0 reversed, phase 2 is phase 1 reversed. */
namespace truePeakFilter
{
inline constexpr int numPhases = 4;
inline constexpr int numTaps = 12;

inline constexpr double taps[numPhases][numTaps] = {
    {0.0017089843750, 0.0109863281250, -0.0196533203125, 0.0332031250000, -0.0594482421875, 0.1373291015625,
     0.9721679687500, -0.1022949218750, 0.0476074218750, -0.0266113281250, 0.0148925781250, -0.0083007812500},
    {-0.0291748046875, 0.0292968750000, -0.0517578125000, 0.0891113281250, -0.1665039062500, 0.4650878906250,
     0.7797851562500, -0.2003173828125, 0.1015625000000, -0.0582275390625, 0.0330810546875, -0.0189208984375},
    {-0.0189208984375, 0.0330810546875, -0.0582275390625, 0.1015625000000, -0.2003173828125, 0.7797851562500,
     0.4650878906250, -0.1665039062500, 0.0891113281250, -0.0517578125000, 0.0292968750000, -0.0291748046875},
    {-0.0083007812500, 0.0148925781250, -0.0266113281250, 0.0476074218750, -0.1022949218750, 0.9721679687500,
     0.1373291015625, -0.0594482421875, 0.0332031250000, -0.0196533203125, 0.0109863281250, 0.0017089843750}};

/** Phases used at a rate: every phase below 88 kHz (and for a rate that is not a usable
    number), phases 0 and 2 up to 176 kHz, none above (0 means no interpolation). */
inline int phaseStepFor (double sampleRate)
{
    if (sampleRate >= 176000.0)
        return 0;

    if (sampleRate >= 88000.0)
        return 2;

    return 1;
}
} // namespace truePeakFilter
