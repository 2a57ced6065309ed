#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Where a decode or a conversion puts its frames as they come, so that no stage has to hold
    a whole track before the next one starts. */
class FrameSink
{
public:
    virtual ~FrameSink() = default;

    /** Takes `count` frames of planar audio, one pointer per channel. False when they could
        not be kept (no memory); the sink is then of no further use. */
    [[nodiscard]] virtual bool append (const float* const* frames, int count) = 0;
};

/** Writes frames one after the other into a buffer of the length the track will have: frames
    beyond it are dropped, and any it never gets stay as they were. */
class BufferSink final : public FrameSink
{
public:
    explicit BufferSink (juce::AudioBuffer<float>& destinationToUse)
        : destination (destinationToUse)
    {
    }

    bool append (const float* const* frames, int count) override
    {
        const auto kept = juce::jmin (count, destination.getNumSamples() - written);

        for (int channel = 0; channel < destination.getNumChannels() && kept > 0; ++channel)
            destination.copyFrom (channel, written, frames[channel], kept);

        written += juce::jmax (0, kept);
        return true;
    }

    int getNumWritten() const { return written; }

private:
    juce::AudioBuffer<float>& destination;
    int written = 0;
};
