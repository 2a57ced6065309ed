#include "engine/QuenlarAudioProcessor.h"

#include "decoding/FiniteSamples.h"
#include "engine/AudioBlockLock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** What the audio thread needs of one slot for one block: its channels, its length, its
    gain and its offset on the timeline (read once, so that one render of it sees one place). An
    empty or out-of-range slot has no channels and sounds silent. */
struct Source
{
    const float* const* channels = nullptr;
    int numChannels = 0;
    int64_t length = 0;
    const std::atomic<float>* gain = nullptr;
    int64_t offset = 0;
    /** The largest magnitude among the track's samples; infinity when not known. */
    float peak = std::numeric_limits<float>::infinity();

    bool isSilent() const noexcept { return numChannels == 0; }

    /** The timeline sample where the track's audio ends, from the offset this block uses. */
    int64_t end() const noexcept { return offset + length; }

    /** The unscaled sample for an output channel at a timeline position; a mono track feeds
        every output. */
    float sampleAt (int outputChannel, int64_t position) const noexcept
    {
        const auto frame = position - offset;

        if (isSilent() || frame < 0 || frame >= length)
            return 0.0f;

        return channels[std::min (outputChannel, numChannels - 1)][frame];
    }
};

/** The processor's tracks with the gains and offsets it keeps for them, handed in by the
    processor, whose fields are its own. */
struct TrackSources
{
    const QuenlarAudioProcessor& processor;
    const std::array<std::atomic<float>, numSlots>& trackGain;
    const std::array<std::atomic<int64_t>, numSlots>& trackOffset;
};

Source sourceFor (const TrackSources& tracks, int slot) noexcept
{
    if (! tracks.processor.isSlotLoaded (slot))
        return {};

    const auto& track = tracks.processor.getTrack (slot);
    const auto& audio = track.playAudio;
    return {audio.getArrayOfReadPointers(), audio.getNumChannels(), audio.getNumSamples(),
            &tracks.trackGain[(size_t) slot], tracks.trackOffset[(size_t) slot].load(), track.samplePeak};
}

/** The tracks a crossfade mixes: every slot that had a share of the sound when the fade
    began, and the slot it fades to. Each voice's weight is its share at the start fading
    out, plus the fade's own rise for the target; the weights always sum to one. */
struct FadeVoice
{
    Source source;
    float from = 0.0f;
    bool isTarget = false;
};

struct FadeVoices
{
    std::array<FadeVoice, numSlots> voices;
    int count = 0;

    /** The unscaled mix for one output channel at fade fraction g, each track at its gain. */
    template <typename Read>
    float mixAt (int channel, float g, Read&& read) const noexcept
    {
        auto value = 0.0f;

        for (int k = 0; k < count; ++k)
        {
            const auto& voice = voices[(size_t) k];
            const auto weight = voice.from * (1.0f - g) + (voice.isTarget ? g : 0.0f);
            const auto gain = voice.source.isSilent() ? 0.0f : voice.source.gain->load();
            value += gain * read (voice.source, channel) * weight;
        }

        return value;
    }
};

FadeVoices fadeVoicesFor (const TrackSources& tracks, const std::array<float, numSlots>& from,
                          int target) noexcept
{
    FadeVoices result;

    for (int slot = 0; slot < numSlots; ++slot)
        if (! juce::exactlyEqual (from[(size_t) slot], 0.0f) || slot == target)
            result.voices[(size_t) result.count++] = {sourceFor (tracks, slot), from[(size_t) slot], slot == target};

    return result;
}

/** A steady track's gain is read once for each run of this many samples, so that each run
    scales as one plain loop the compiler vectorises. A gain changed by another thread still
    lands within the block, at most a run late (1.3 ms at 48 kHz), as though the run's
    samples had all been rendered at the moment of that read. */
constexpr int gainRunLength = 64;

/** A rendered value whose bound stays below this is finite, whatever rounding adds. */
constexpr float finiteOutputBound = 1.0e30f;

/** Scales one run of a channel. Each written value is 0 + gain * sample * outputGain, exactly
    what adding to a cleared buffer gives. A watched run also returns whether any written value
    is NaN or infinite, found in the same pass. */
template <bool watched>
forcedinline uint32_t scaleRun (const float* in, float* out, int count, float gain, float outputGain) noexcept
{
    uint32_t anyNonFinite = 0;

    for (int k = 0; k < count; ++k)
    {
        const auto value = 0.0f + gain * in[k] * outputGain;
        out[k] = value;

        if constexpr (watched)
            anyNonFinite |= FiniteSamples::fullExponentFlag (value);
    }

    return anyNonFinite;
}

/** Renders one track alone into output samples [first, end) of the block, overwriting them.
    Outside the track's own samples it is silent, so only its samples are read. Returns
    whether any written value is NaN or infinite. A run whose track's peak times its gains
    stays finite is not watched; any other (a track of unknown peak, a gain beyond reason) is.
    Forced inline: the plain block and the looped block both render steady stretches, and a
    called copy costs the plain block a third of its speed. */
forcedinline bool renderSteadyTrack (juce::AudioBuffer<float>& output, const Source& source, int64_t blockStart,
                                     int first, int end, float outputGain) noexcept
{
    // The track's own frame at the block's first sample; the offset moves the whole span at
    // once, so the loop below stays free of per-sample tests.
    const auto frameStart = blockStart - source.offset;
    const auto numChannels = output.getNumChannels();
    const auto from = source.isSilent() ? end : (int) std::clamp<int64_t> (-frameStart, first, end);
    const auto to = source.isSilent() ? end : (int) std::clamp<int64_t> (source.length - frameStart, from, end);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        output.clear (channel, first, from - first);
        output.clear (channel, to, end - to);
    }

    uint32_t anyNonFinite = 0;

    for (int runStart = from; runStart < to; runStart += gainRunLength)
    {
        const auto count = std::min (gainRunLength, to - runStart);
        const auto gain = source.gain->load();
        // False for NaN as well as for a bound too large.
        const auto bounded = source.peak * std::abs (gain) * std::abs (outputGain) <= finiteOutputBound;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* in = source.channels[std::min (channel, source.numChannels - 1)] + (frameStart + runStart);
            auto* out = output.getWritePointer (channel, runStart);
            anyNonFinite |= bounded ? scaleRun<false> (in, out, count, gain, outputGain)
                                    : scaleRun<true> (in, out, count, gain, outputGain);
        }
    }

    return anyNonFinite != 0;
}
} // namespace

int64_t QuenlarAudioProcessor::renderLoopedSpan (juce::AudioBuffer<float>& buffer, int first, int end, int64_t from,
                                                 BlockRender& block) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto& loop = block.loop;
    const auto crossfadeLength = block.crossfadeLength;
    const TrackSources tracks {*this, gains.trackGain, trackOffset};
    const auto incoming = sourceFor (tracks, block.target);
    const auto voices = fadeVoicesFor (tracks, fadeFrom, block.target);
    auto soundingSource = sourceFor (tracks, block.sounding);
    auto timeline = from;
    int i = first;

    // The span is rendered in runs that each read the timeline one way: plainly, or through
    // the seam fade. Runs end at the seam and at the loop's end, where the timeline wraps,
    // so a loop shorter than a block wraps as often as it needs to.
    while (i < end)
    {
        const auto run = loop.runFrom (timeline, crossfadeLength);
        const auto runEnd = i + (int) std::min<int64_t> (end - i, run.length);
        const auto runOrigin = timeline - i; // the timeline position of output sample 0

        // While either fade runs, every sample is mixed on its own; the two fades are
        // independent, so a track switch during the seam finishes both without a step.
        for (; i < runEnd && (fadePosition >= 0 || run.inSeam); ++i)
        {
            const auto p = runOrigin + i;
            const auto seamWeight = run.inSeam ? (float) (p - run.seamStart) / (float) crossfadeLength : 0.0f;

            const auto read = [&] (const Source& source, int channel)
            {
                if (! run.inSeam)
                    return source.sampleAt (channel, p);

                return source.sampleAt (channel, p) * (1.0f - seamWeight) + source.sampleAt (channel, p - run.seamJump) * seamWeight;
            };

            if (fadePosition < 0)
            {
                const auto gain = soundingSource.isSilent() ? 0.0f : soundingSource.gain->load();

                for (int channel = 0; channel < numChannels; ++channel)
                    buffer.getWritePointer (channel)[i] = 0.0f + gain * read (soundingSource, channel) * block.outputGain;

                continue;
            }

            const auto g = (float) fadePosition / (float) crossfadeLength;

            for (int channel = 0; channel < numChannels; ++channel)
                buffer.getWritePointer (channel)[i] = 0.0f + voices.mixAt (channel, g, read) * block.outputGain;

            if (++fadePosition == crossfadeLength)
            {
                transport.currentSlot.store (block.target);
                fadePosition = -1;
                block.sounding = block.target;
                soundingSource = incoming;
            }
        }

        if (i < runEnd)
            (void) renderSteadyTrack (buffer, soundingSource, runOrigin, i, runEnd, block.outputGain);

        i = runEnd;
        timeline = loop.continueFrom (runOrigin + runEnd, crossfadeLength);
    }

    // The looped path does not watch its samples as it writes them; the block checks them.
    block.mayHoldNonFinite = true;
    return timeline;
}

int64_t QuenlarAudioProcessor::renderSpan (juce::AudioBuffer<float>& buffer, int first, int end, int64_t from,
                                           BlockRender& block) noexcept
{
    if (first >= end)
        return from;

    // Playback that will run into a loop's end is rendered on a path of its own, so that
    // the plain path below stays as lean as it was.
    if (block.loop.catches (from))
        return renderLoopedSpan (buffer, first, end, from, block);

    const auto origin = from - first; // the timeline position of output sample 0
    const TrackSources tracks {*this, gains.trackGain, trackOffset};
    int i = first;

    if (fadePosition >= 0)
    {
        const auto voices = fadeVoicesFor (tracks, fadeFrom, block.target);

        for (; i < end && fadePosition >= 0; ++i)
        {
            const auto p = origin + i;
            const auto g = (float) fadePosition / (float) block.crossfadeLength;
            const auto read = [p] (const Source& source, int channel)
            { return source.sampleAt (channel, p); };

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto value = 0.0f + voices.mixAt (channel, g, read) * block.outputGain;
                buffer.getWritePointer (channel)[i] = value;
                block.mayHoldNonFinite |= FiniteSamples::fullExponentFlag (value) != 0;
            }

            if (++fadePosition == block.crossfadeLength)
            {
                transport.currentSlot.store (block.target);
                fadePosition = -1;
                block.sounding = block.target;
            }
        }
    }

    block.mayHoldNonFinite |= renderSteadyTrack (buffer, sourceFor (tracks, block.sounding), origin, i, end, block.outputGain);
    return from + (end - first);
}

void QuenlarAudioProcessor::storeTimelineAfterBlock (int64_t timeline, const BlockRender& block, bool followingHost) noexcept
{
    // Playback ends where the last track ends, whichever track sounds: a shorter one is
    // silent past its end while the timeline runs on. Inside a loop nothing ends, and the
    // host's timeline, followed, ends when the host stops. Every track is silent from the
    // end on, so once the sound is read there too there is nothing left to fade out; a seek to
    // the end still fades out at the place it left.
    const auto playLength = getPlayLength();

    if (! followingHost && ! block.loop.catches (timeline) && timeline >= playLength)
    {
        if (transportRamp.readPosition >= playLength)
            transportRamp.level = 0;

        transport.playing.store (false);
        transport.position.store (transport.cueSet.load() ? transport.cuePosition.load() : 0);
        return;
    }

    transport.position.store (timeline);
}

void QuenlarAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    // In real time a slot being replaced costs a silent block that does not advance the
    // timeline, and the audio thread never waits; rendering offline, it waits.
    const AudioBlockLock lock (audioLock, isNonRealtime());
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto followingHost = lock.isLocked() && followHostForBlock();

    // A start stores the position before it sets playing, so this order sees both.
    const auto wantsToPlay = transport.playing.load();
    const auto requested = transport.position.load();
    auto& ramp = transportRamp;

    if (! lock.isLocked())
    {
        // The silent block is a gap in the sound: what follows fades in rather than stepping.
        ramp.level = 0;
        buffer.clear();
        return;
    }

    // A rendered block writes every sample itself, so only a silent one is cleared.
    if (numChannels <= 0 || numSamples <= 0 || (! wantsToPlay && ramp.isSilent()))
    {
        buffer.clear();
        return;
    }

    const auto rampLength = TransportRamp::lengthFor (hostSampleRate.load());
    ramp.level = std::min (ramp.level, rampLength);

    // From silence, a start fades in where it starts. A followed host owns the transport:
    // its starts, jumps and loops are played sample for sample, as the host placed them.
    if (ramp.isSilent() || followingHost)
        ramp.readPosition = requested;

    if (followingHost)
        ramp.level = rampLength;

    BlockRender block;
    block.outputGain = gains.outputGain.load();
    block.crossfadeLength = fadeLength.load();
    block.target = transport.targetSlot.load();
    block.sounding = transport.currentSlot.load();
    const auto crossfadeLength = block.crossfadeLength;
    const auto target = block.target;

    if (target != block.sounding && target >= 0 && fadePosition < 0)
    {
        fadeFrom.fill (0.0f);

        if (block.sounding >= 0 && block.sounding < numSlots)
            fadeFrom[(size_t) block.sounding] = 1.0f;

        fadeTarget = target;
        fadePosition = 0;
    }

    // A crossfade that is already as long as the crossfade length (which shrinks when the
    // host rate drops) could never finish, so it finishes now.
    if (fadePosition >= 0 && fadePosition >= crossfadeLength)
    {
        transport.currentSlot.store (target);
        fadePosition = -1;
        block.sounding = target;
    }

    // A new selection while a fade runs starts a fade of its own from the mix of this
    // moment, so that no track's share of the sound changes in one step however fast the
    // selections come.
    if (fadePosition >= 0 && target != fadeTarget)
    {
        const auto g = (float) fadePosition / (float) crossfadeLength;

        for (int slot = 0; slot < numSlots; ++slot)
            fadeFrom[(size_t) slot] = fadeFrom[(size_t) slot] * (1.0f - g) + (slot == fadeTarget ? g : 0.0f);

        fadeTarget = target;
        fadePosition = 0;
    }

    // The host's timeline, followed, already holds its own loops and jumps.
    block.loop = followingHost ? LoopRegion{} : readLoopRegionForBlock (crossfadeLength);

    // A stop, and a seek made while sound plays, first fade out where the sound is.
    const auto fadingOut = ! wantsToPlay || requested != ramp.readPosition;
    auto reading = ramp.readPosition;
    int i = 0;

    if (fadingOut)
    {
        i = std::min (numSamples, ramp.level);
        reading = renderSpan (buffer, 0, i, reading, block);
        ramp.fall (buffer, 0, i, rampLength);
    }

    if (fadingOut && ! (wantsToPlay && ramp.isSilent()))
    {
        // Stopped, the rest is silent and the position stays where the stop left it. A seek
        // still fading out keeps its new place for the next block, while the timeline runs on.
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.clear (channel, i, numSamples - i);

        ramp.readPosition = reading;

        if (block.mayHoldNonFinite)
            FiniteSamples::silenceNonFinite (buffer);

        if (wantsToPlay)
            storeTimelineAfterBlock (block.loop.advance (requested, numSamples, crossfadeLength), block, followingHost);

        return;
    }

    // Once the old place has faded out, a seek fades in where the timeline has come to.
    if (fadingOut)
        reading = block.loop.advance (requested, i, crossfadeLength);

    reading = renderSpan (buffer, i, numSamples, reading, block);
    ramp.rise (buffer, i, numSamples, rampLength);
    ramp.readPosition = reading;

    // A NaN or an infinity in a host's mix can silence everything after it until that is
    // reset; loading keeps them out of the tracks, and this keeps out any that an extreme
    // gain or sample still makes. The plain path watched its samples as it wrote them; the
    // looped path is checked here.
    if (block.mayHoldNonFinite)
        FiniteSamples::silenceNonFinite (buffer);

    storeTimelineAfterBlock (reading, block, followingHost);
}
