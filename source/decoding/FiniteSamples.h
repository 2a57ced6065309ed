#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Telling NaN and infinity apart from real samples. The tests look at the bits, so that
    they hold whatever floating-point shortcuts the compiler is allowed to take. */
namespace FiniteSamples
{
/** True when the value is neither NaN nor an infinity. */
bool isFinite (float value) noexcept;

/** True when every sample of every channel is finite. */
bool allFinite (const juce::AudioBuffer<float>& audio) noexcept;

/** Replaces every non-finite sample of the block with silence. Allocates nothing. */
void silenceNonFinite (juce::AudioBuffer<float>& block) noexcept;
} // namespace FiniteSamples
