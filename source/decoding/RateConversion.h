#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

class LoadProgress;

/** Converting a track's decoded audio to the host's rate. The playback engine reads every
    track at one shared timeline position, so every track must be at the host rate. */
namespace RateConversion
{
/** Rates closer than this are treated as equal, and the audio is copied unchanged. */
constexpr double copyTolerance = 1.0;

/** True when audio at fileRate plays at hostRate without conversion. */
bool isCopiedUnchanged (double fileRate, double hostRate);

/** The length that `length` samples at fileRate have at hostRate: the same length when the
    audio is copied, else ceil (length / (fileRate / hostRate)). Both rates must be positive.
    The result is 64 bits wide so that a caller can see that it does not fit a buffer. */
int64_t convertedLength (int length, double fileRate, double hostRate);

/** True when a length can be held by an audio buffer (a positive 32-bit count). */
bool fitsBuffer (int64_t length);

/** Makes `converted` the audio of `source` at hostRate: an exact copy when the rates are
    within copyTolerance, else a band-limited conversion (libsoxr at its very-high-quality
    setting, linear phase) of every channel alike, transparent to -120 dBFS in the audible
    band. Output sample k is the source at time k / hostRate: the filter's delay is taken out,
    and the tail it holds at the end is flushed into the last samples. `converted` is released
    first, so that the old and the new audio are never held together. Returns false, leaving
    `converted` empty, when the result would not fit a buffer or its memory cannot be had, or
    when the load that the progress belongs to is cancelled. */
bool convert (const juce::AudioBuffer<float>& source, double fileRate, double hostRate,
              juce::AudioBuffer<float>& converted, LoadProgress* progress = nullptr);
} // namespace RateConversion
