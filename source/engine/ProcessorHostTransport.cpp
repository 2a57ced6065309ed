/*
 * Keeps the host-transport settings in atomics shared by the interface and the audio thread, and
 * lets each block, through followHostForBlock, record the host's position and, while following,
 * drive the transport from it. While the host plays, the transport's position is the host time
 * minus the stored start position, so that position marks which host sample is the timeline's
 * zero.
 */
#include "engine/QuenlarAudioProcessor.h"

void QuenlarAudioProcessor::setFollowHostTransport (bool shouldFollow)
{
    followHostTransport.store (shouldFollow);
}

bool QuenlarAudioProcessor::isFollowingHostTransport() const
{
    return followHostTransport.load();
}

void QuenlarAudioProcessor::setHostStartPosition (int64_t hostSamples)
{
    hostStartPosition.store (hostSamples);
}

int64_t QuenlarAudioProcessor::getHostStartPosition() const
{
    return hostStartPosition.load();
}

int64_t QuenlarAudioProcessor::getLastHostPosition() const
{
    return lastHostPosition.load();
}

void QuenlarAudioProcessor::startAtHostPosition()
{
    // Takes the host position seen at the last block as the timeline's zero, so following starts
    // from the timeline's beginning there.
    hostStartPosition.store (lastHostPosition.load());
}

bool QuenlarAudioProcessor::followHostForBlock() noexcept
{
    auto* head = getPlayHead();

    if (head == nullptr)
        return false;

    const auto info = head->getPosition();

    if (! info.hasValue())
        return false;

    const auto time = info->getTimeInSamples();

    // Recorded even when not following, so startAtHostPosition has a position to use.
    if (time.hasValue())
        lastHostPosition.store (*time);

    if (! followHostTransport.load())
    {
        // Clearing the flag keeps a later return to following from treating its first stopped
        // block as a host stop.
        hostWasPlaying = false;
        return false;
    }

    if (info->getIsPlaying() && time.hasValue())
    {
        if (transport.currentSlot.load() < 0)
        {
            // With no slot chosen the first loaded one sounds; with none loaded there is nothing
            // to follow.
            const auto first = getFirstLoadedSlot();

            if (first < 0)
                return false;

            transport.currentSlot.store (first);
            transport.targetSlot.store (first);
        }

        // For example, host time 48000 with a start position of 12000 puts the timeline at 36000.
        transport.position.store (*time - hostStartPosition.load());
        transport.playing.store (true);
        hostWasPlaying = true;
        return true;
    }

    // Only the host's own stop stops playback: Quenlar's Play works while the host stands.
    // The host's stop is as immediate as its start.
    if (hostWasPlaying)
    {
        hostWasPlaying = false;
        transport.resumePosition.store (transport.position.load());
        transport.playing.store (false);
        // A ramp level of zero ends the sound at once instead of fading it out.
        transportRamp.level = 0;
    }

    return false;
}
