#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

/** How loud the audio thread lets the rendered tracks through, so that the transport never
    makes a step in the sound. A start fades in; a stop fades out where the sound was before
    the output goes silent; a seek fades out at the old place and in at the new one. The
    level moves by one sample's share of the fade at a time, linearly, and always from where
    it stands, so a stop or a seek that comes in the middle of another fade turns it round
    without a step.

    It also keeps where the sound is read on the timeline, which differs from the
    transport's position only while a seek is still fading out at the old place. Audio
    thread only. */
struct TransportRamp
{
    /** How long a start, a stop or each half of a seek fades: 5 ms. Short enough that a
        listener hears the action as immediate, long enough that even a full-scale sample
        changes by no more than 1/240 of full scale per sample at 48 kHz. */
    static constexpr double fadeSeconds = 0.005;

    static int lengthFor (double sampleRate) noexcept
    {
        return sampleRate > 0.0 && std::isfinite (sampleRate) ? std::max (1, (int) std::llround (sampleRate * fadeSeconds)) : 1;
    }

    /** 0 is silent, the fade's length lets the tracks through untouched. */
    int level = 0;

    /** Where the sound is read on the timeline: the next sample the output plays. */
    int64_t readPosition = 0;

    bool isSilent() const noexcept { return level <= 0; }

    /** Scales output samples [first, end) on the way up, until the level is full. */
    void rise (juce::AudioBuffer<float>& buffer, int first, int end, int length) noexcept
    {
        level = std::min (level, length);

        for (int i = first; i < end && level < length; ++i)
            scaleSample (buffer, i, (float) ++level / (float) length);
    }

    /** Scales output samples [first, end) on the way down; the caller renders no more of them
        than the level has steps left (level), so the last one falls just above silence. */
    void fall (juce::AudioBuffer<float>& buffer, int first, int end, int length) noexcept
    {
        level = std::min (level, length);

        for (int i = first; i < end && level > 0; ++i)
            scaleSample (buffer, i, (float) level-- / (float) length);
    }

private:
    static void scaleSample (juce::AudioBuffer<float>& buffer, int index, float gain) noexcept
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.getWritePointer (channel)[index] *= gain;
    }
};
