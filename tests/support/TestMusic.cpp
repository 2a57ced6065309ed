/*
 * Synthesises repeatable test music and shifts buffers by whole samples. makeMusic draws every
 * note's start, pitch, decay, pan and phases from the seed before any rendering, then sums each
 * note's decaying harmonics into a cleared buffer. delayed copies a buffer into a longer or
 * shorter one.
 */
#include "support/TestMusic.h"

#include <cmath>
#include <vector>

namespace
{
struct Note
{
    double start = 0.0;
    double frequency = 0.0;
    double decay = 0.0;
    double phase[4] = {};
    float pan = 0.5f;
};

constexpr double notesPerSecond = 8.0;
constexpr int harmonics = 4;
constexpr double attackSeconds = 0.005;
constexpr double pi = 3.14159265358979323846;
} // namespace

juce::AudioBuffer<float> makeMusic (int channels, double sampleRate, double seconds, double delaySeconds, int64_t seed)
{
    juce::Random random (seed);
    // Eight notes per second of length, truncated; the draws depend only on the seed and seconds,
    // never on the rate.
    std::vector<Note> notes ((size_t) (seconds * notesPerSecond));

    for (auto& note : notes)
    {
        note.start = random.nextDouble() * seconds;
        // A MIDI-style note number from 40 to 85, converted from A4 = 440 Hz: 40 gives about 82.4
        // Hz and 85 about 1108.7 Hz.
        note.frequency = 440.0 * std::pow (2.0, (40.0 + random.nextDouble() * 45.0 - 69.0) / 12.0);
        note.decay = 0.1 + random.nextDouble() * 0.2;
        note.pan = random.nextFloat();

        for (auto& phase : note.phase)
            phase = random.nextDouble() * 2.0 * pi;
    }

    const auto frames = (int) std::llround ((seconds + delaySeconds) * sampleRate);
    juce::AudioBuffer<float> audio (channels, std::max (0, frames));
    audio.clear();

    for (const auto& note : notes)
    {
        const auto begin = note.start + delaySeconds;
        const auto first = std::max (0, (int) std::ceil (begin * sampleRate));
        // Each note stops after three decay constants, where the envelope is e^-3, about 5%. Time
        // t is measured from the exact start, so a fractional delay moves the waveform without
        // rounding.
        const auto last = std::min (frames, (int) std::ceil ((begin + 3.0 * note.decay) * sampleRate));

        for (int i = first; i < last; ++i)
        {
            const auto t = (double) i / sampleRate - begin;
            const auto attack = t < attackSeconds ? 0.5 - 0.5 * std::cos (pi * t / attackSeconds) : 1.0;
            const auto envelope = attack * std::exp (-t / note.decay);
            double value = 0.0;

            for (int h = 0; h < harmonics; ++h)
                value += std::sin (2.0 * pi * (h + 1) * note.frequency * t + note.phase[h]) / (h + 1);

            // Harmonic h+1 has weight 1/(h+1), scaled overall by 0.08.
            const auto sample = (float) (0.08 * envelope * value);

            for (int c = 0; c < channels; ++c)
                audio.addSample (c, i, sample * (c == 0 ? note.pan : 1.0f - note.pan) * 2.0f);
        }
    }

    return audio;
}

juce::AudioBuffer<float> delayed (const juce::AudioBuffer<float>& audio, int delay)
{
    // With 100 frames, a delay of -30 gives 70 frames copied from frame 30; a delay of -100 or
    // less gives an empty buffer.
    const auto frames = std::max (0, audio.getNumSamples() + delay);
    juce::AudioBuffer<float> result (audio.getNumChannels(), frames);
    result.clear();

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        if (delay >= 0)
            result.copyFrom (c, delay, audio, c, 0, audio.getNumSamples());
        else if (frames > 0)
            result.copyFrom (c, 0, audio, c, -delay, frames);
    }

    return result;
}
