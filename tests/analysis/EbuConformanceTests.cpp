// The EBU Tech 3341 and 3342 cases, made by the test at four rates, through the measurement
// functions, each within its document's tolerance.
#include "analysis/Loudness.h"
#include "analysis/TruePeak.h"
#include "support/EbuTestSignals.h"
#include "support/IdealTruePeak.h"
#include "support/TestMusic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using EbuTestSignals::Figure;

// Every case is made afresh by EbuTestSignals::make at each of these rates and measured at the
// rate it was made for.
constexpr double rates[] = {44100.0, 48000.0, 96000.0, 192000.0};

/** The short-term curve's value for the 3 s that end at `seconds`. */
double curveAt (const LoudnessFigures& figures, double seconds)
{
    // Curve entry k belongs to the window ending at (k + 1) curve intervals, so k is the rounded
    // interval count less one. With a 0.1 s interval, 3.0 s gives lround (30) − 1 = 29. Rounding
    // absorbs times such as 2.9999999 that come from repeated addition.
    const auto k = (size_t) std::lround (seconds / LoudnessFigures::curveInterval) - 1;
    // A time before the first interval makes k wrap to a huge size_t, as does one past the curve's
    // end. Both return -999, which lies far outside any tolerance, so the check fails instead of
    // reading out of range.
    return k < figures.shortTermCurve.size() ? (double) figures.shortTermCurve[k] : -999.0;
}

// The tolerance is asymmetric: `below` and `above` are separate margins. Each bound is a separate
// EXPECT, so one failure still reports the other side.
void expectWithin (double reading, double expected, double below, double above, const juce::String& what)
{
    EXPECT_GE (reading, expected - below) << what;
    EXPECT_LE (reading, expected + above) << what;
}
} // namespace

TEST (EbuConformance, EveryCaseAtEveryRateIsWithinItsTolerance)
{
    for (const auto& c : EbuTestSignals::allCases())
    {
        for (const auto rate : rates)
        {
            auto audio = EbuTestSignals::make (c, rate);
            // An empty buffer would make every later reading meaningless, so the case is abandoned
            // at once.
            ASSERT_GT (audio.getNumSamples(), 0) << c.name;
            const auto what = c.name + " at " + juce::String (rate) + " Hz";

            // True peak needs no loudness pass, so this case is handled first and skips
            // measureLoudness.
            if (c.figure == Figure::truePeak)
            {
                expectWithin (measureTruePeak (audio, rate), c.expected, c.below, c.above, what);
                continue;
            }

            const auto figures = measureLoudness (audio, rate);

            switch (c.figure)
            {
                case Figure::integrated:
                    expectWithin (figures.integrated, c.expected, c.below, c.above, what);
                    break;
                case Figure::momentaryMax:
                    expectWithin (figures.momentaryMax, c.expected, c.below, c.above, what);
                    break;
                case Figure::shortTermMax:
                    expectWithin (figures.shortTermMax, c.expected, c.below, c.above, what);
                    break;
                case Figure::loudnessRange:
                    expectWithin (figures.loudnessRange, c.expected, c.below, c.above, what);
                    break;
                case Figure::shortTermSteady:
                {
                    const auto seconds = audio.getNumSamples() / rate;

                    // Checks start at 3 s, the first full short-term window, and step every 0.1 s
                    // to the end. The 1e-9 slack keeps the last step despite error built up by
                    // adding 0.1 repeatedly.
                    for (auto t = 3.0; t <= seconds + 1.0e-9; t += 0.1)
                        expectWithin (curveAt (figures, t), c.expected, c.below, c.above, what + " at " + juce::String (t, 1) + " s");

                    break;
                }
                case Figure::shortTermAtTones:
                    for (size_t n = 0; n < c.toneEnds.size(); ++n)
                        expectWithin (curveAt (figures, c.toneEnds[n]), c.expectedAtTones[n], c.below, c.above,
                                      what + " tone " + juce::String ((int) n));
                    break;
                case Figure::momentaryAtTones:
                    // The tones rise, so the loudest 400 ms up to a tone's end is that tone.
                    for (size_t n = 0; n < c.toneEnds.size(); ++n)
                    {
                        // Rounding c.toneEnds[n] × rate to whole samples gives the length of the
                        // prefix that ends at that tone's end.
                        const auto length = (int) std::lround (c.toneEnds[n] * rate);
                        // This buffer refers to the first `length` samples of two of `audio`'s
                        // channels without copying them. Measuring it gives the momentary maximum
                        // as if the signal stopped at the tone's end.
                        const juce::AudioBuffer<float> upToTone (audio.getArrayOfWritePointers(), 2, length);
                        expectWithin (measureLoudness (upToTone, rate).momentaryMax, c.expectedAtTones[n], c.below, c.above,
                                      what + " tone " + juce::String ((int) n));
                    }
                    break;
                // This case was already handled before the switch; it is listed so that every
                // enumerator appears.
                case Figure::truePeak:
                    break;
            }
        }
    }
}

TEST (EbuConformance, TruePeaksFollowTheBandLimitedPeakWithinFiveHundredthsOfADecibel)
{
    for (const auto& c : EbuTestSignals::allCases())
    {
        if (c.figure != Figure::truePeak)
            continue;

        for (const auto rate : rates)
        {
            const auto audio = EbuTestSignals::make (c, rate);
            // idealTruePeak gives the band-limited peak to compare against, so the meter must land
            // within 0.05 dB at every rate.
            EXPECT_NEAR (measureTruePeak (audio, rate), idealTruePeak (audio), 0.05) << c.name << " at " << rate << " Hz";
        }
    }

    for (const auto rate : {44100.0, 48000.0, 96000.0})
    {
        for (const auto seed : {3, 11, 29})
        {
            // Generated music at three seeds and three rates widens the true-peak check beyond the
            // EBU signals.
            auto music = makeMusic (2, rate, 2.0, 0.0, seed);
            const auto ideal = idealTruePeak (music);
            EXPECT_NEAR (measureTruePeak (music, rate), ideal, 0.05) << "music " << seed << " at " << rate << " Hz";
        }
    }
}
