#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The EBU Tech 3341 and 3342 test signals, made from the documents' own descriptions
    (tones of given level and length) at any rate, and what a meter must read for each. */
namespace EbuTestSignals
{
/** Which figure a case checks. */
enum class Figure
{
    integrated,
    momentaryMax,
    shortTermMax,
    shortTermSteady,  // every short-term value from 3 s on
    shortTermAtTones, // the short-term value at the end of every 3 s tone
    momentaryAtTones, // the momentary value at the end of every 0.4 s tone
    loudnessRange,
    truePeak
};

struct Case
{
    juce::String name;
    Figure figure;
    /** The expected figure and how far below and above it a reading may lie. */
    double expected, below, above;
    /** The expected values of a figure read at several times (shortTermAtTones). */
    std::vector<double> expectedAtTones;
    /** Where the loudness cases put each tone's end, in seconds. */
    std::vector<double> toneEnds;
};

/** Every case: Tech 3341 cases 1-6 and 9-23, Tech 3342 cases 1-4. */
std::vector<Case> allCases();

/** The signal of a case at a rate: stereo, except case 6 (five channels L, R, C, Ls, Rs). */
juce::AudioBuffer<float> make (const Case& c, double sampleRate);

/** A 1 kHz tone, silence (level below -200) or anything between, for the given seconds. */
struct Tone
{
    double seconds;
    double levelDbfs;
};

/** Stereo 1 kHz sine tones one after another, the same in both channels. */
juce::AudioBuffer<float> tones (double sampleRate, const std::vector<Tone>& sequence);
} // namespace EbuTestSignals
