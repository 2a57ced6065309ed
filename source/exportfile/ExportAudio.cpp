/*
 * Turns one exported file's described audio into 24-bit integer codes for the writer. readPcm24
 * maps each file frame to a track frame through offset and fills frames outside the track with
 * silence. It then either rounds each sample exactly through pcm24Code or fades and dithers it
 * through BlindSamples. of wraps a plain buffer at unity gain.
 */
#include "exportfile/ExportAudio.h"

#include "exportfile/BlindSamples.h"

#include <cmath>

namespace
{
constexpr double fullScale = 8388608.0; // 2^23
constexpr int largestCode = 8388607;
constexpr int smallestCode = -8388608;
} // namespace

ExportAudio ExportAudio::of (const juce::AudioBuffer<float>& buffer)
{
    return {&buffer, buffer.getNumChannels(), buffer.getNumSamples(), 1.0f};
}

int pcm24Code (float sample, bool& clipped) noexcept
{
    const auto scaled = (double) sample * fullScale;

    if (std::isnan (scaled))
        return 0;

    // Half a step beyond either end still rounds outside the range.
    if (scaled >= largestCode + 0.5)
    {
        clipped = true;
        return largestCode;
    }

    if (scaled <= smallestCode - 0.5)
    {
        clipped = true;
        return smallestCode;
    }

    return (int) std::lround (scaled);
}

int64_t ExportAudio::readPcm24 (int64_t start, int count, int* const* channels) const
{
    const auto sourceChannels = source != nullptr ? source->getNumChannels() : 0;
    const auto sourceSamples = source != nullptr ? (int64_t) source->getNumSamples() : 0;
    const auto frameStart = start - offset;
    // leadIn is where the track starts in this block. With offset 100, start 0 and count 4096,
    // frameStart is -100 and leadIn 100.
    const auto leadIn = (int) juce::jlimit<int64_t> (0, count, -frameStart);
    // available is where the track ends in the block: a 1000-frame track in that example gives
    // 1100. Without a source or channels it equals leadIn, so no frame is read from the track.
    const auto available = sourceChannels > 0 ? (int) juce::jlimit<int64_t> (leadIn, count, sourceSamples - frameStart) : leadIn;
    int64_t clipped = 0;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* to = channels[channel];
        // Channels past the source's last channel repeat that last channel.
        const auto* from = sourceChannels > 0 ? source->getReadPointer (juce::jmin (channel, sourceChannels - 1)) : nullptr;

        for (int i = 0; i < count; ++i)
        {
            const auto inTrack = i >= leadIn && i < available;
            bool wasClipped = false;
            int code = 0;

            if (wordBits == 0)
            {
                code = inTrack ? pcm24Code (gain * from[frameStart + i], wasClipped) : 0;
            }
            else
            {
                // Silence is dithered too, so that no file ends in a run of exact zeros.
                const auto frame = start + i;
                const auto sample = inTrack ? gain * from[frameStart + i] : 0.0f;
                // The fade follows the frame's place in the whole file, not its place in this
                // block.
                const auto faded = (float) (sample * BlindSamples::fadeGain (frame, numSamples, fadeFrames));
                code = BlindSamples::ditheredCode24 (faded, wordBits, BlindSamples::ditherNoise (ditherSeed, frame, channel), wasClipped);
            }

            // Clamped samples are counted per channel, so a clipped stereo frame counts twice.
            clipped += wasClipped ? 1 : 0;
            // Left-aligned as a multiplication: shifting a negative value is not portable.
            to[i] = code * 256;
        }
    }

    return clipped;
}
