/*
 * Builds the EBU loudness and true-peak test cases and synthesises each case's signal at a
 * requested sample rate. allCases lists every case with its expected reading and tolerances, and
 * make dispatches on the case name to one of three generators. tones makes sequences of 1 kHz
 * sines at given levels, rateSine makes sines at a fixed fraction of the sample rate, and
 * atZeroDbtp makes wide-band functions of time normalised with idealTruePeak. The last two fade
 * both ends with fadeEnds before returning. Cases 11 and 14 are the only ones whose signal is
 * built from data stored in the case itself.
 */
#include "EbuTestSignals.h"

#include "IdealTruePeak.h"

#include <cmath>
#include <tuple>

namespace EbuTestSignals
{
namespace
{
const auto pi = juce::MathConstants<double>::pi;
// Any level at or below -200 dBFS becomes an exact zero in amplitudeOf, so this gives digital
// silence rather than a tiny sine.
constexpr double silence = -300.0;

// Converts dBFS to linear amplitude: -6 dB gives 10^(-0.3) ≈ 0.501 and -23 dB about 0.0708, while
// levels at or below -200 give 0 instead of a vanishingly small value.
double amplitudeOf (double levelDbfs)
{
    return levelDbfs <= -200.0 ? 0.0 : std::pow (10.0, levelDbfs / 20.0);
}

/** Raised-cosine fades of 20 ms at both ends, so that the reconstruction between samples
    shows the tone's own peak rather than the ringing of an abrupt start. */
void fadeEnds (juce::AudioBuffer<float>& audio, double sampleRate)
{
    // The fade lasts 20 ms (960 samples at 48 kHz) but never more than half the buffer, so the
    // fade-in and fade-out never overlap; on an odd length the middle sample is left untouched.
    const auto length = std::min (audio.getNumSamples() / 2, (int) std::lround (0.02 * sampleRate));

    for (int i = 0; i < length; ++i)
    {
        // The half-sample offset keeps the gain strictly between 0 and 1, just above 0 at i = 0
        // and just below 1 at i = length - 1, mirrored at the buffer's end by the second write.
        const auto gain = (float) (0.5 - 0.5 * std::cos (pi * (i + 0.5) / length));

        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            audio.getWritePointer (c)[i] *= gain;
            audio.getWritePointer (c)[audio.getNumSamples() - 1 - i] *= gain;
        }
    }
}

/** A sine of a fraction of the sample rate at a starting phase in degrees (cases 15-19). */
juce::AudioBuffer<float> rateSine (double sampleRate, double fractionOfRate, double phaseDegrees, double levelDb)
{
    // A quarter second, 12000 samples at 48 kHz. For case 16, a quarter of the rate at 45° puts
    // every sample at ±sin 45° of the amplitude, so the samples sit 3 dB below the -6 dB peak that
    // lies between them.
    const auto length = (int) std::lround (0.25 * sampleRate);
    juce::AudioBuffer<float> audio (2, length);
    const auto amplitude = amplitudeOf (levelDb);

    for (int i = 0; i < length; ++i)
    {
        const auto value = (float) (amplitude * std::sin (2.0 * pi * fractionOfRate * i + phaseDegrees * pi / 180.0));
        audio.setSample (0, i, value);
        audio.setSample (1, i, value);
    }

    fadeEnds (audio, sampleRate);
    return audio;
}

/** A quarter of a second of a function of time in seconds, in both channels, scaled so that the
    band-limited signal peaks at exactly 0 dBTP (cases 20-23). */
template <typename Signal>
juce::AudioBuffer<float> atZeroDbtp (double sampleRate, Signal&& signal)
{
    // The signal is sampled at t = i / sampleRate, so the same lambda gives matching content at
    // every rate.
    const auto length = (int) std::lround (0.25 * sampleRate);
    juce::AudioBuffer<float> audio (2, length);

    for (int i = 0; i < length; ++i)
    {
        const auto value = (float) signal ((double) i / sampleRate);
        audio.setSample (0, i, value);
        audio.setSample (1, i, value);
    }

    fadeEnds (audio, sampleRate);
    // Scales by the inverse of the measured true peak: a reading of +1.5 dB gives a gain of
    // 10^(-0.075) ≈ 0.841, bringing the reconstructed peak to 0 dBTP. The fade comes first so that
    // the measured peak is that of the signal returned.
    audio.applyGain ((float) std::pow (10.0, -idealTruePeak (audio) / 20.0));
    return audio;
}

// Loudness cases accept the same tolerance below and above, and carry no per-tone data.
Case loudness (const char* name, Figure figure, double expected, double tolerance)
{
    return {name, figure, expected, tolerance, tolerance, {}, {}};
}
} // namespace

juce::AudioBuffer<float> tones (double sampleRate, const std::vector<Tone>& sequence)
{
    double total = 0.0;

    for (const auto& tone : sequence)
        total += tone.seconds;

    // The length is rounded once from the total, and each tone's end is rounded from its own
    // cumulative time, so rounding never accumulates: for 20, 20.1 and 20 s at 48 kHz the tones
    // change at samples 960000 and 1924800 of 2884800.
    const auto length = (int) std::lround (total * sampleRate);
    juce::AudioBuffer<float> audio (2, length);
    double end = 0.0;
    int i = 0;

    for (const auto& tone : sequence)
    {
        // end is the cumulative time at which this tone stops; the loop's i < length check keeps a
        // final boundary that rounds past the buffer from writing outside it.
        end += tone.seconds;
        const auto amplitude = amplitudeOf (tone.levelDbfs);

        // The phase runs on through level changes, as in one continuous tone.
        for (const auto last = (int) std::lround (end * sampleRate); i < last && i < length; ++i)
        {
            const auto value = (float) (amplitude * std::sin (2.0 * pi * 1000.0 * i / sampleRate));
            audio.setSample (0, i, value);
            audio.setSample (1, i, value);
        }
    }

    return audio;
}

std::vector<Case> allCases()
{
    // The fields are name, figure, expected, below and above; the true-peak cases accept readings
    // 0.4 dB below to 0.2 dB above.
    std::vector<Case> cases = {
        loudness ("3341-1", Figure::integrated, -23.0, 0.1),
        loudness ("3341-1", Figure::momentaryMax, -23.0, 0.1),
        loudness ("3341-1", Figure::shortTermMax, -23.0, 0.1),
        loudness ("3341-2", Figure::integrated, -33.0, 0.1),
        loudness ("3341-2", Figure::momentaryMax, -33.0, 0.1),
        loudness ("3341-2", Figure::shortTermMax, -33.0, 0.1),
        loudness ("3341-3", Figure::integrated, -23.0, 0.1),
        loudness ("3341-4", Figure::integrated, -23.0, 0.1),
        loudness ("3341-5", Figure::integrated, -23.0, 0.1),
        loudness ("3341-6", Figure::integrated, -23.0, 0.1),
        loudness ("3341-9", Figure::shortTermSteady, -23.0, 0.1),
        loudness ("3341-10 offset 0", Figure::shortTermMax, -23.0, 0.1),
        loudness ("3341-10 offset 1", Figure::shortTermMax, -23.0, 0.1),
        loudness ("3341-10 offset 2", Figure::shortTermMax, -23.0, 0.1),
        loudness ("3341-12", Figure::momentaryMax, -23.0, 0.1),
        loudness ("3341-13 offset 0", Figure::momentaryMax, -23.0, 0.1),
        loudness ("3341-13 offset 1", Figure::momentaryMax, -23.0, 0.1),
        loudness ("3341-13 offset 2", Figure::momentaryMax, -23.0, 0.1),
        {"3341-15", Figure::truePeak, -6.0, 0.4, 0.2, {}, {}},
        {"3341-16", Figure::truePeak, -6.0, 0.4, 0.2, {}, {}},
        {"3341-17", Figure::truePeak, -6.0, 0.4, 0.2, {}, {}},
        {"3341-18", Figure::truePeak, -6.0, 0.4, 0.2, {}, {}},
        {"3341-19", Figure::truePeak, 3.0, 0.4, 0.2, {}, {}},
        {"3341-20", Figure::truePeak, 0.0, 0.4, 0.2, {}, {}},
        {"3341-21", Figure::truePeak, 0.0, 0.4, 0.2, {}, {}},
        {"3341-22", Figure::truePeak, 0.0, 0.4, 0.2, {}, {}},
        {"3341-23", Figure::truePeak, 0.0, 0.4, 0.2, {}, {}},
        loudness ("3342-1", Figure::loudnessRange, 10.0, 1.0),
        loudness ("3342-2", Figure::loudnessRange, 5.0, 1.0),
        loudness ("3342-3", Figure::loudnessRange, 20.0, 1.0),
        loudness ("3342-4", Figure::loudnessRange, 15.0, 1.0),
    };

    // Cases 11 and 14: twenty tones rising from -38 to -19 dBFS, 3 s and 0.4 s long.
    for (const auto& [name, figure, seconds] : {std::make_tuple ("3341-11", Figure::shortTermAtTones, 3.0),
                                                std::make_tuple ("3341-14", Figure::momentaryAtTones, 0.4)})
    {
        // The single expected value is 0, and the twenty per-tone values carry the expectations:
        // levels run -38, -37 ... -19, with ends at 3, 6 ... 60 s for case 11 and at 0.4, 0.8 ...
        // 8 s for case 14.
        Case c{name, figure, 0.0, 0.1, 0.1, {}, {}};

        for (int n = 0; n < 20; ++n)
        {
            c.expectedAtTones.push_back (-38.0 + n);
            c.toneEnds.push_back (seconds * (n + 1));
        }

        cases.push_back (c);
    }

    return cases;
}

juce::AudioBuffer<float> make (const Case& c, double sampleRate)
{
    const auto& name = c.name;
    // Cases 10 and 13 come in three files whose tones start at different offsets.
    auto offset = 0.0;

    // The offset lengthens only the leading silence of cases 10 and 13, so their tone starts at
    // 0.5, 0.537 or 0.571 s.
    if (name.endsWith ("offset 1"))
        offset = 0.037;
    else if (name.endsWith ("offset 2"))
        offset = 0.071;

    // Exact comparisons keep 3341-1 from catching the names 3341-10 to 3341-14, which the
    // startsWith tests further down handle.
    if (name == "3341-1")
        return tones (sampleRate, {{20.0, -23.0}});
    if (name == "3341-2")
        return tones (sampleRate, {{20.0, -33.0}});
    if (name == "3341-3")
        return tones (sampleRate, {{10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}});
    if (name == "3341-4")
        return tones (sampleRate, {{10.0, -72.0}, {10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}, {10.0, -72.0}});
    if (name == "3341-5")
        return tones (sampleRate, {{20.0, -26.0}, {20.1, -20.0}, {20.0, -26.0}});

    if (name == "3341-6")
    {
        // L, R, C, Ls, Rs.
        const double levels[] = {-28.0, -28.0, -24.0, -30.0, -30.0};
        // One 0 dBFS tone is copied into all five channels and each is scaled to its own level:
        // -28 dB to about 0.0398, -24 dB to about 0.0631.
        const auto tone = tones (sampleRate, {{20.0, 0.0}});
        juce::AudioBuffer<float> audio (5, tone.getNumSamples());

        for (int ch = 0; ch < 5; ++ch)
        {
            audio.copyFrom (ch, 0, tone, 0, 0, tone.getNumSamples());
            audio.applyGain (ch, 0, audio.getNumSamples(), (float) amplitudeOf (levels[ch]));
        }

        return audio;
    }

    if (name == "3341-9")
    {
        // Twenty 3 s periods of 1.34 s at -20 and 1.66 s at -30 dBFS, 60 s in all.
        std::vector<Tone> sequence;

        for (int n = 0; n < 20; ++n)
        {
            sequence.push_back ({1.34, -20.0});
            sequence.push_back ({1.66, -30.0});
        }

        return tones (sampleRate, sequence);
    }

    if (name.startsWith ("3341-10"))
        return tones (sampleRate, {{0.5 + offset, silence}, {3.0, -23.0}, {0.5, silence}});

    if (name.startsWith ("3341-11") || name.startsWith ("3341-14"))
    {
        std::vector<Tone> sequence;

        // Every tone's length is toneEnds[0], the first tone's end, which equals each tone's
        // length because the ends were built as multiples of it; the levels come from
        // expectedAtTones.
        for (size_t n = 0; n < c.toneEnds.size(); ++n)
            sequence.push_back ({c.toneEnds[0], c.expectedAtTones[n]});

        return tones (sampleRate, sequence);
    }

    if (name == "3341-12")
    {
        // Twenty-five 0.4 s periods of 0.18 s at -20 and 0.22 s at -30 dBFS, 10 s in all.
        std::vector<Tone> sequence;

        for (int n = 0; n < 25; ++n)
        {
            sequence.push_back ({0.18, -20.0});
            sequence.push_back ({0.22, -30.0});
        }

        return tones (sampleRate, sequence);
    }

    if (name.startsWith ("3341-13"))
        return tones (sampleRate, {{0.5 + offset, silence}, {0.4, -23.0}, {0.5, silence}});

    // Case 19 repeats case 16 at +3 dB, so its samples reach about 1.413 × 0.707 ≈ 1.0 while its
    // true peak lies above full scale.
    if (name == "3341-15")
        return rateSine (sampleRate, 0.25, 0.0, -6.0);
    if (name == "3341-16")
        return rateSine (sampleRate, 0.25, 45.0, -6.0);
    if (name == "3341-17")
        return rateSine (sampleRate, 1.0 / 6.0, 60.0, -6.0);
    if (name == "3341-18")
        return rateSine (sampleRate, 0.125, 67.5, -6.0);
    if (name == "3341-19")
        return rateSine (sampleRate, 0.25, 45.0, 3.0);

    // The documents give cases 20-23 as files only; these stand in for them with the same
    // aim: wide-band content whose peaks fall between the samples, at 0 dBTP.
    if (name == "3341-20")
        return atZeroDbtp (sampleRate, [] (double t)
                           { return std::sin (2.0 * pi * 9700.0 * t + 0.4); });
    if (name == "3341-21")
        return atZeroDbtp (sampleRate, [] (double t)
                           { return std::sin (2.0 * pi * 1000.0 * t) + std::sin (2.0 * pi * 15000.0 * t + 1.1); });
    if (name == "3341-22")
        return atZeroDbtp (sampleRate, [] (double t)
                           {
                               // A band-limited click every 50 ms, at 0.37 of a sample period
                               // past 48 kHz's grid, 16 kHz wide.
                               const auto since = std::fmod (t, 0.05) - 0.025 - 0.37 / 48000.0;
                               // x counts half-periods of 16 kHz, so the sinc's zeros fall every
                               // 1/32000 s and its spectrum ends at 16 kHz. The raised-cosine
                               // taper confines each click to ±2 ms around its centre, 25 ms into
                               // each 50 ms period.
                               const auto x = 2.0 * 16000.0 * since;
                               const auto taper = std::abs (since) < 0.002 ? 0.5 + 0.5 * std::cos (pi * since / 0.002) : 0.0;
                               // At the exact centre, sin(πx)/(πx) would be 0/0, so the limit 1 is
                               // used instead.
                               return (std::abs (x) < 1.0e-12 ? 1.0 : std::sin (pi * x) / (pi * x)) * taper; });
    if (name == "3341-23")
        return atZeroDbtp (sampleRate, [] (double t)
                           {
                               // A square wave of 997 Hz made of its odd harmonics up to 15 kHz.
                               double sum = 0.0;

                               // Odd k while k × 997 is under 15000 gives k = 1, 3 ... 15 (15 ×
                               // 997 = 14955): eight harmonics weighted 1/k.
                               for (int k = 1; k * 997.0 < 15000.0; k += 2)
                                   sum += std::sin (2.0 * pi * 997.0 * k * t) / k;

                               return sum; });

    // Loudness-range cases: consecutive 20 s tones at the listed levels.
    if (name == "3342-1")
        return tones (sampleRate, {{20.0, -20.0}, {20.0, -30.0}});
    if (name == "3342-2")
        return tones (sampleRate, {{20.0, -20.0}, {20.0, -15.0}});
    if (name == "3342-3")
        return tones (sampleRate, {{20.0, -40.0}, {20.0, -20.0}});
    if (name == "3342-4")
        return tones (sampleRate, {{20.0, -50.0}, {20.0, -35.0}, {20.0, -20.0}, {20.0, -35.0}, {20.0, -50.0}});

    // An unknown name yields an empty buffer with no channels.
    return {};
}
} // namespace EbuTestSignals
