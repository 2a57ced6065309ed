/*
 * Brings a saved session back in stages. restore applies the transport, row and blind settings at
 * once, requests each file's load and starts a 20 ms poll. Once no load is running, settleLoads
 * marks each slot as loaded or unreadable, and finishRestore applies the loop, cue and selection.
 * It may start a loudness match, and the output gain goes back only when that match finishes. The
 * per-slot entries and the optional restoring state are shared by the poll, the query methods and
 * addPendingTo, which writes what is still pending back into a state being saved. restoreLater
 * carries a state across threads under laterLock through an async update.
 */
#include "engine/SessionRecall.h"

#include "engine/QuenlarAudioProcessor.h"
#include "engine/RegularFile.h"
#include "sessionstate/SessionStateFormat.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int pollIntervalMs = 20;
constexpr int loudnessMatchJob = 0;

int64_t rescale (int64_t samples, double fromRate, double toRate)
{
    // Converts a sample count between rates, rounding to nearest: 48000 samples at 48 kHz become
    // 44100 at 44.1 kHz. A source rate of zero or below leaves the count unchanged.
    return fromRate > 0.0 ? (int64_t) std::llround ((double) samples * toRate / fromRate) : samples;
}

bool differsFromSaved (const juce::File& file, const SessionState::Track& saved)
{
    // A difference in either size or modification time, in milliseconds, is enough to count the
    // file as changed.
    return file.getSize() != saved.fileSize || file.getLastModificationTime().toMilliseconds() != saved.modificationTimeMs;
}
} // namespace

SessionRecall::SessionRecall (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

SessionRecall::~SessionRecall()
{
    // Both are stopped, so neither a poll nor a queued restore can run against this object after
    // it is destroyed.
    stopTimer();
    cancelPendingUpdate();
}

void SessionRecall::restore (const SessionState& state)
{
    // Anything from an earlier restore is dropped first, so no stale entry is polled or saved
    // again.
    clear();
    ++restoreCount;

    const auto rate = processor.getHostSampleRate();
    processor.setFollowHostTransport (state.followHostTransport);
    // The saved host start is moved from the session's rate to the current host rate.
    processor.setHostStartPosition (rescale (state.hostStartPosition, state.sampleRate, rate));
    processor.getBlindState().rememberRowCount (state.rowCount);
    processor.setBlindMode (state.blindMode);

    // The order comes from a checked block, so only a running test could refuse it, and
    // restoring has just ended any.
    (void) processor.getBlindState().setRowOrder (state.rowOrder);

    for (const auto& track : state.tracks)
    {
        Entry entry;
        entry.saved = track;
        entry.rate = state.sampleRate;
        entry.file = juce::File (track.path);

        // Only regular files are requested. Anything else is marked missing at once and is never
        // handed to the loader.
        if (isRegularFile (entry.file))
        {
            entry.changed = differsFromSaved (entry.file, track);
            entry.loading = true;
            processor.requestLoad (track.slot, entry.file);
        }
        else
        {
            entry.problem = Problem::missing;
        }

        // Entries are indexed by the track's slot, so a later track with the same slot replaces
        // the earlier entry.
        entries[(size_t) track.slot] = entry;
    }

    // Set after the loads were requested, since requesting a load forgets what a slot held.
    restoring = state;
    startTimer (pollIntervalMs);
}

void SessionRecall::restoreLater (SessionState state)
{
    {
        const juce::ScopedLock lock (laterLock);
        // Only the newest state is kept: a second call before the update runs replaces the first.
        later = std::move (state);
    }

    triggerAsyncUpdate();
}

void SessionRecall::handleAsyncUpdate()
{
    std::optional<SessionState> state;

    {
        const juce::ScopedLock lock (laterLock);
        // The swap takes the state out and leaves later empty, so the lock covers only the move
        // and the restore itself runs unlocked.
        std::swap (state, later);
    }

    if (state.has_value())
        processor.restoreSessionState (*state);
}

bool SessionRecall::isRestoring() const
{
    return restoring.has_value();
}

void SessionRecall::clear()
{
    stopTimer();
    restoring.reset();
    waitingForMatch = false;

    for (auto& entry : entries)
        entry.reset();
}

void SessionRecall::forgetSlot (int slot)
{
    if (slot < 0 || slot >= SessionState::numSlots)
        return;

    entries[(size_t) slot].reset();

    // While a restore runs, that slot's track is also dropped from the state being restored, so
    // addPendingTo does not write it back.
    if (restoring.has_value())
    {
        auto& tracks = restoring->tracks;
        tracks.erase (std::remove_if (tracks.begin(), tracks.end(), [slot] (const auto& t)
                                      { return t.slot == slot; }),
                      tracks.end());
    }
}

SessionRecall::Problem SessionRecall::getProblem (int slot) const
{
    if (slot < 0 || slot >= SessionState::numSlots || ! entries[(size_t) slot].has_value())
        return Problem::none;

    const auto& entry = *entries[(size_t) slot];
    // A slot still loading reports no problem, so its row does not show missing or unreadable
    // before the poll has settled it.
    return entry.loading ? Problem::none : entry.problem;
}

juce::File SessionRecall::getSavedFile (int slot) const
{
    // Only slots with a problem have a saved file to offer. getProblem also rules out empty and
    // out-of-range slots, so the entry read below always exists.
    if (getProblem (slot) == Problem::none)
        return {};

    return juce::File (entries[(size_t) slot]->saved.path);
}

bool SessionRecall::isChangedSinceSaved (int slot) const
{
    if (slot < 0 || slot >= SessionState::numSlots || ! entries[(size_t) slot].has_value())
        return false;

    const auto& entry = *entries[(size_t) slot];
    // This is true only for a file that finished loading without a problem. settleLoads keeps such
    // entries only when they were changed.
    return entry.changed && ! entry.loading && entry.problem == Problem::none;
}

void SessionRecall::relink (int slot, const juce::File& file)
{
    // Relinking applies only to slots with a problem, which also guarantees that the entry exists.
    if (getProblem (slot) == Problem::none)
        return;

    // The entry is copied before the load is requested and stored again afterwards, because
    // requesting a load can forget what the slot held.
    auto entry = *entries[(size_t) slot];
    processor.requestLoad (slot, file);

    entry.file = file;
    entry.loading = true;
    // The new file has no saved size or time to compare with, so it is not marked as changed.
    entry.changed = false;
    entries[(size_t) slot] = entry;

    // A state saved while the relinked file loads names the file it loads.
    if (restoring.has_value())
    {
        auto track = entry.saved;
        track.path = file.getFullPathName();
        restoring->tracks.push_back (track);
    }

    // The poll is restarted even when no restore is running, so settleLoads still judges the
    // relinked load.
    startTimer (pollIntervalMs);
}

std::vector<int> SessionRecall::findRelinkable (const juce::File& folder) const
{
    std::vector<int> found;

    for (int slot = 0; slot < SessionState::numSlots; ++slot)
        if (getProblem (slot) == Problem::missing && isRegularFile (folder.getChildFile (juce::File (entries[(size_t) slot]->saved.path).getFileName())))
            found.push_back (slot);

    return found;
}

void SessionRecall::timerCallback()
{
    // Nothing is settled while any load is running, so all slots are judged together.
    if (processor.areTracksLoading())
        return;

    if (waitingForMatch)
    {
        const auto status = processor.analysisStatus();

        if (status == AnalysisStatus::running || status == AnalysisStatus::waitingForLoads)
            return;

        // The gain goes back only onto the match it was set against.
        if (status == AnalysisStatus::finished && restoring.has_value())
            processor.setOutputGain (restoring->outputGain);

        // The restore ends here whatever the match's outcome; only a finished match got the gain
        // back.
        waitingForMatch = false;
        restoring.reset();
        stopTimer();
        return;
    }

    settleLoads();

    if (restoring.has_value())
        finishRestore();
    else
        stopTimer();
}

void SessionRecall::settleLoads()
{
    const auto rate = processor.getHostSampleRate();

    for (int slot = 0; slot < SessionState::numSlots; ++slot)
    {
        auto& entry = entries[(size_t) slot];

        if (! entry.has_value() || ! entry->loading)
            continue;

        // Loading is cleared first, so each requested load is settled exactly once.
        entry->loading = false;
        const auto summary = processor.getTrackSummary (slot);

        // Success needs the slot to hold exactly the file that was asked for. An empty slot, or
        // one holding another file, counts as unreadable.
        if (summary.loaded && summary.file == entry->file)
        {
            // The offset goes from the rate it was saved in to the current host rate.
            processor.setTrackOffset (slot, rescale (entry->saved.offset, entry->rate, rate));
            entry->problem = Problem::none;

            // A file that loaded as saved leaves nothing to show or keep.
            if (! entry->changed)
                entry.reset();
        }
        else if (entry->problem == Problem::none)
        {
            entry->problem = Problem::unreadable;
        }
    }
}

void SessionRecall::finishRestore()
{
    const auto& state = *restoring;
    const auto rate = processor.getHostSampleRate();

    // An empty or inverted saved loop is not applied.
    if (state.loopEnd > state.loopStart)
        (void) processor.setLoopRegion (rescale (state.loopStart, state.sampleRate, rate),
                                        rescale (state.loopEnd, state.sampleRate, rate));

    if (state.cueSet)
        processor.setCuePosition (rescale (state.cuePosition, state.sampleRate, rate));

    // The selection comes back only when the saved selected slot actually loaded.
    if (processor.getTrackSummary (state.selectedSlot).loaded)
    {
        processor.selectWithoutCrossfade (state.selectedSlot);
    }

    // A match needs at least two loaded tracks. With fewer, the saved output gain is not reapplied
    // and the restore ends below.
    if (state.matchApplied && processor.getNumLoadedTracks() >= 2)
    {
        processor.startAnalysis (loudnessMatchJob);
        // The poll keeps running and now watches analysisStatus instead of the loads.
        waitingForMatch = true;
        return;
    }

    restoring.reset();
    stopTimer();
}

void SessionRecall::addPendingTo (SessionState& state) const
{
    if (restoring.has_value())
    {
        // Saving before the files are in gives back what is being restored, so that a
        // project saved at once loses nothing.
        const auto follow = state.followHostTransport;
        // The caller's transport settings are kept. The host start is moved from the host rate
        // back to the restored session's rate, so the whole state is in one rate.
        const auto hostStart = state.hostStartPosition;
        state = *restoring;
        state.followHostTransport = follow;
        state.hostStartPosition = rescale (hostStart, processor.getHostSampleRate(), state.sampleRate);
        return;
    }

    // After a restore, only entries still held are added: files that did not load, or loaded but
    // had changed.
    for (const auto& entry : entries)
    {
        if (! entry.has_value())
            continue;

        const auto slot = entry->saved.slot;
        const auto present = std::any_of (state.tracks.begin(), state.tracks.end(), [slot] (const auto& t)
                                          { return t.slot == slot; });

        // A slot already saved from the processor wins over its entry.
        if (present)
            continue;

        auto track = entry->saved;
        track.path = entry->file.getFullPathName();
        // The offset is converted into the state's rate and clamped to the format's timeline
        // range. For example, 96000 samples at 96 kHz saved into a 48 kHz state become 48000.
        track.offset = std::clamp<int64_t> (rescale (track.offset, entry->rate, state.sampleRate), -SessionStateFormat::maxTimelineSamples,
                                            SessionStateFormat::maxTimelineSamples);
        state.tracks.push_back (track);
    }
}
