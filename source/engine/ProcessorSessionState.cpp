/*
 * Saves and restores the processor's session. getStateInformation encodes the snapshot that
 * getSessionState builds, and setStateInformation decodes a block and restores it, either at once
 * or through the recall object. The snapshot clamps each value into the ranges SessionStateFormat
 * defines and copies the tracks under the storage lock. Most of the remaining methods hand their
 * work to the recall object.
 */
#include "engine/QuenlarAudioProcessor.h"

#include "sessionstate/SessionStateFormat.h"

#include <algorithm>
#include <cmath>

void QuenlarAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData = SessionStateFormat::encode (getSessionState());
}

void QuenlarAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything but a whole, valid block restores nothing and leaves the session as it is.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto state = SessionStateFormat::decode (data, (size_t) sizeInBytes);

    if (! state.has_value())
        return;

    // Restoring first resets the session, which cancels loads and clears the slots, so it runs
    // directly only on the message thread; from any other thread the decoded state is passed to
    // the recall to restore later.
    if (juce::MessageManager::existsAndIsCurrentThread())
        restoreSessionState (*state);
    else
        sessionRecall->restoreLater (std::move (*state));
}

SessionState QuenlarAudioProcessor::getSessionState() const
{
    SessionState state;
    // A host rate outside the format's range is clamped, so every snapshot encodes.
    state.sampleRate = std::clamp (hostSampleRate.load(), SessionStateFormat::minSampleRate, SessionStateFormat::maxSampleRate);

    const auto inRange = [] (int64_t samples)
    { return std::clamp<int64_t> (samples, -SessionStateFormat::maxTimelineSamples, SessionStateFormat::maxTimelineSamples); };

    {
        // Holding the storage lock keeps writers out while each slot's path, size and offset are
        // read together.
        const juce::ScopedLock storage (trackStorageLock);

        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto& track = slots[(size_t) slot];
            const auto path = track.file.getFullPathName();

            // A track without a plain file behind it (put in by a test) cannot be saved.
            if (! track.loaded || ! SessionStateFormat::isPlainAbsolutePath (path))
                continue;

            // The size is kept non-negative, and the offset is clamped to the timeline limit in
            // either direction.
            state.tracks.push_back ({slot, path, std::max<int64_t> (0, track.file.getSize()),
                                     track.file.getLastModificationTime().toMilliseconds(),
                                     inRange (trackOffset[(size_t) slot].load())});
        }
    }

    state.rowCount = std::clamp (blindState.getRowCount(), 0, numSlots);
    const auto selected = transport.targetSlot.load();
    // A target outside 0..numSlots-1, including the -1 kept when nothing is selected, is saved as
    // -1.
    state.selectedSlot = selected >= 0 && selected < numSlots ? selected : -1;
    state.cueSet = transport.cueSet.load();
    state.cuePosition = std::clamp<int64_t> (transport.cuePosition.load(), 0, SessionStateFormat::maxTimelineSamples);

    // The loop is saved only when it is active and both ends fit the timeline; otherwise both ends
    // stay unset.
    if (const auto loop = getLoopRegion(); loop.isActive() && loop.start >= 0 && loop.end <= SessionStateFormat::maxTimelineSamples)
    {
        state.loopStart = loop.start;
        state.loopEnd = loop.end;
    }

    state.matchApplied = analysis.matchApplied.load();
    const auto gain = gains.outputGain.load();
    // A NaN or infinite gain saves as unity, and a finite one is clamped into 0..maxOutputGain.
    state.outputGain = std::isfinite (gain) ? std::clamp (gain, 0.0f, SessionStateFormat::maxOutputGain) : 1.0f;
    state.blindMode = windowState.blindMode;
    state.rowOrder = blindState.getRowOrder();
    state.followHostTransport = followHostTransport.load();
    state.hostStartPosition = inRange (hostStartPosition.load());

    // The recall adds what it still holds pending before the state is returned.
    sessionRecall->addPendingTo (state);
    return state;
}

void QuenlarAudioProcessor::restoreSessionState (const SessionState& state)
{
    // The reset empties every slot first, so the restore starts from an empty session.
    resetSession();
    sessionRecall->restore (state);
}

bool QuenlarAudioProcessor::isRestoringSession() const
{
    return sessionRecall->isRestoring();
}

int QuenlarAudioProcessor::getSessionRestoreCount() const
{
    return sessionRecall->getRestoreCount();
}

SessionRecall::Problem QuenlarAudioProcessor::getSavedFileProblem (int slot) const
{
    return sessionRecall->getProblem (slot);
}

juce::File QuenlarAudioProcessor::getSavedFile (int slot) const
{
    return sessionRecall->getSavedFile (slot);
}

bool QuenlarAudioProcessor::isChangedSinceSaved (int slot) const
{
    return sessionRecall->isChangedSinceSaved (slot);
}

void QuenlarAudioProcessor::relinkTrack (int slot, const juce::File& file)
{
    sessionRecall->relink (slot, file);
}

std::vector<int> QuenlarAudioProcessor::findRelinkableTracks (const juce::File& folder) const
{
    return sessionRecall->findRelinkable (folder);
}

void QuenlarAudioProcessor::setOutputGain (float gain)
{
    // The gain is clamped to 0..ceiling: with a ceiling of 0.8, a gain of 1.2 stores 0.8 and -0.1
    // stores 0.
    const auto ceiling = gains.outputGainCeiling.load();

    // NaN falls through to the ceiling, as in setOutputLevel.
    gains.outputGain.store (gain >= 0.0f && gain <= ceiling ? gain : (gain < 0.0f ? 0.0f : ceiling));
}
