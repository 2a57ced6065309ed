#pragma once

#include "engine/QuenlarAudioProcessor.h"

#include <memory>

/** A sine of the given channels, length, rate, frequency, amplitude and starting phase
    (radians), the same in every channel. */
juce::AudioBuffer<float> makeSine (int channels, int samples, double sampleRate, double frequency,
                                   float amplitude = 1.0f, double phase = 0.0);

/** Deterministic white noise in -amplitude..amplitude, each channel different. */
juce::AudioBuffer<float> makeNoise (int channels, int samples, float amplitude = 0.5f, int64_t seed = 1);

/** A buffer whose sample i of channel c is (c + 1) * 1000 + i scaled by 1e-6, so that a test
    can tell from any output sample which source sample, channel and gain produced it. */
juce::AudioBuffer<float> makeRamp (int channels, int samples);

/** Writes a buffer as a WAV file of the given bit depth; returns false on failure. */
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 24);

/** A WAV file's samples as the framework's reader gives them; empty when it cannot be read. */
juce::AudioBuffer<float> readWav (const juce::File& file);

/** A processor prepared at the given rate, its preferences read from the test's own home. */
std::unique_ptr<QuenlarAudioProcessor> makePreparedProcessor (double sampleRate = 48000.0);

/** Puts audio into a slot directly, as loading would leave it at the host rate (no
    measuring), and gives the slot gain 1.0. For tests that need tracks without files. */
void fillSlot (QuenlarAudioProcessor& processor, int slot, const juce::AudioBuffer<float>& audio,
               const juce::String& name = "track.wav");

/** Puts the transport where playback already under way at a position would be: playing,
    with the fade-in of its start behind it, so that a test of what the tracks render sees
    every sample as it is. The selection is left as it stands. */
void playSteadilyFrom (QuenlarAudioProcessor& processor, int64_t position);
