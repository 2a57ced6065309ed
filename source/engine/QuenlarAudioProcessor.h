#pragma once

#include "analysis/AnalysisStatus.h"
#include "analysis/StopRequest.h"
#include "blindstate/BlindState.h"
#include "decoding/LoadFailure.h"
#include "engine/LoopRegion.h"
#include "engine/SessionRecall.h"
#include "engine/TransportRamp.h"
#include "track/TrackSlot.h"
#include "engine/OwnedJob.h"
#include "exportfile/ExportAudio.h"
#include "track/TrackSummary.h"
#include "loading/LoadState.h"
#include "loading/TrackOwner.h"
#include "sessionstate/SessionState.h"
#include "track/SlotCount.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TrackLoader;

namespace SealedName
{
struct SealKey;
}

/** The plug-in's processor. It owns everything that must outlive the window: the ten track
    slots, the transport, the gains, the analysis state, the window preferences and the state
    of the update check. That state is private: the window, the jobs and the console program
    read it through accessors named after the fields they show (cuePosition(), trackGain
    (slot), matchApplied()) and change it through the operations below; the audio thread
    reads the atomics and only ever try-locks audioLock.

    Its operations live in several source files by concern: transport and gains
    (ProcessorTransport.cpp), loading (ProcessorLoading.cpp, with the background loads in
    loading/TrackLoader), playback
    (ProcessorPlayback.cpp), preferences (ProcessorPreferences.cpp), the analysis worker
    (AnalysisWorker.cpp) and exported files (ProcessorExport.cpp, writing with exportfile/). */
class QuenlarAudioProcessor : public juce::AudioProcessor,
                              private TrackOwner
{
public:
    static constexpr const char* versionString = "1.0.6";

    /** The rate tracks are loaded at until a device or host gives one, so that the
        standalone app without an audio device still loads; prepareToPlay converts them. */
    static constexpr double defaultSampleRate = 48000.0;

    QuenlarAudioProcessor();
    ~QuenlarAudioProcessor() override;

    //==============================================================================
    // What the host sees
    const juce::String getName() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool supportsMPE() const override;
    double getTailLengthSeconds() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    //==============================================================================
    // Loading and rate conversion
    /** The formats tracks and exported files are read with. */
    juce::AudioFormatManager& getFormatManager() override { return formatManager; }

    /** The rate tracks are kept at: the host's, or defaultSampleRate before it gave one. */
    double getHostSampleRate() const override { return hostSampleRate.load(); }

    [[nodiscard]] bool loadTrack (int slot, const juce::File& file);

    /** Why the last loadTrack returned false (none after a load that succeeded). */
    LoadFailure getLastLoadFailure() const;

    /** Loads a file into a slot on a background thread, as the window does: the slot plays on
        as it is until the new track is complete, and a refusal leaves it as it was. Loading
        another file into the slot, removeTrack, resetSession and the destructor call it off.
        Message thread. */
    void requestLoad (int slot, const juce::File& file);

    /** A slot's background load as the window shows it. Message thread. */
    LoadState getLoadState (int slot) const;

    /** Takes a refused load's reason off its slot (the listener has read it). Message thread. */
    void dismissLoadFailure (int slot);

    bool isTrackLoading (int slot) const;
    /** The slot's track is away being converted to the host's new rate, and comes back. */
    bool isTrackConverting (int slot) const;
    bool areTracksLoading() const;

    /** Load bodies still running on the loader's threads, cancelled ones included. */
    int getNumRunningLoads() const;

    /** Swaps a complete track built at `builtAtRate` into a slot under audioLock, with unity
        gain and the match reset, leaving the old track in `incoming` to be freed outside the
        lock. Returns false, changing nothing, when the host's rate has moved away from
        `builtAtRate` meanwhile. Message thread. */
    [[nodiscard]] bool installLoadedTrack (int slot, TrackSlot& incoming, double builtAtRate) override;

    /** Swaps a track converted to `builtAtRate` after a rate change back into its slot as
        installLoadedTrack does, but at `offset` (at that rate, kept so that one frame stays on
        the timeline) and leaving the loop alone, which the rate change already fitted to the
        tracks as they will be. Message thread. */
    [[nodiscard]] bool installConvertedTrack (int slot, TrackSlot& incoming, double builtAtRate, int64_t offset) override;

    /** A copy of what a slot holds, taken under trackStorageLock, so playback goes on while
        it is made; an empty summary for a slot out of range or not loaded. For readers
        outside the engine that must not touch `slots`. Not for the audio thread, nor for a
        caller holding audioLock (the storage lock comes first). */
    TrackSummary getTrackSummary (int slot) const;

    //==============================================================================
    // Transport, selection and gains
    void removeTrack (int slot);
    void startPlayback();
    void stopPlayback();
    void returnToStart();
    void setCuePosition (int64_t samples);

    /** Makes the next Play start at a timeline position (the cue, clamped to the timeline)
        without moving playback that is under way. */
    void setStartPosition (int64_t samples);
    /** The latest end of the loaded tracks on the timeline (getTrackEnd), 0 with none.
        Playback stops there: a shorter track is silent past its own end while the timeline
        runs on. Also read by the audio thread, under audioLock. */
    int64_t getPlayLength() const noexcept;

    /** The timeline sample where a slot's audio ends: its offset plus its length at the
        host rate; 0 for an empty slot or one out of range. The audio thread ends playback
        at the same sum, taken from the offset its block reads, for the track that sounds. */
    int64_t getTrackEnd (int slot) const noexcept;

    /** Where the next startPlayback starts: the cue, or the start or the last stop as
        "Play from Start" says; inside the loop when there is one; and the beginning when that
        point lies at or past the end of every track. The selection does not move it.
        Message thread. */
    int64_t getStartPosition() const;

    //==============================================================================
    // The loop region (ProcessorLoop.cpp)
    /** Loops playback over [start, end), clamped to the play length. A region shorter than
        LoopRegion::minimumLength is refused and the previous one stays. */
    [[nodiscard]] bool setLoopRegion (int64_t start, int64_t end);

    /** Removes the loop, leaving the start of the next Play where it was: a start the loop
        had drawn to its beginning stays there as the cue. */
    void clearLoopRegion();
    bool hasLoopRegion() const;

    /** The loop as one consistent pair (none when there is no loop). Not for the audio thread. */
    LoopRegion getLoopRegion() const;

    /** Shortens the loop to the play length after the tracks changed, or clears it when too
        little of it is left, so that playback never loops over silence past every track. */
    void fitLoopToPlayLength();

    int getFirstLoadedSlot() const;
    int getNumLoadedTracks() const;

    /** A slot's loudness, true peak and match gain as the window shows them; safe to call
        while the analysis worker measures. Out-of-range slots read as unmeasured. */
    TrackSlot::Measurements getMeasurements (int slot) const;

    void resetGains();
    void applyMatch();

    /** Sets the output gain for the matched tracks to sound at a loudness, at most the
        matched loudness (getHighestOutputLevel); a higher or unreadable one gives that. */
    void setOutputLevel (double targetLoudness);

    /** The loudest the output level goes while matched: the matched loudness, at which the
        output gain stands at its ceiling. */
    double getHighestOutputLevel() const noexcept { return gains.matchedLoudness.load(); }

    /** The engine's part of the main menu's Reset: stops playback, clears every slot as
        removeTrack does, resets the gains, the blind mode, the row order and any blind test,
        the cue, the selection and the export name. The editor resets its own rows around it. */
    void resetSession();

    /** The row order and the blind test, which outlive the window (blindstate/). */
    BlindState& getBlindState() { return blindState; }
    const BlindState& getBlindState() const { return blindState; }

    /** The zoom the window uses: `zoom` when it is a usable scale, else 1.0, so that a
        damaged preferences file cannot make the window unusable. */
    float getWindowZoom() const;

    //==============================================================================
    // Track offsets (ProcessorOffsets.cpp)
    /** Where a slot's track sits on the shared timeline, in samples at the host rate:
        timeline position p plays the track's frame p - offset. A positive offset delays the
        track (silence before it); a negative one starts it part-way in, and its first frames,
        which fall before the timeline's start, are never heard nor exported. 0 for an empty
        or out-of-range slot. */
    int64_t getTrackOffset (int slot) const;

    /** Places a loaded slot's track on the timeline. The offset is kept between minus the
        track's length plus one (one frame stays on the timeline) and the length of the
        longest loaded track; an empty or out-of-range slot is left alone. */
    void setTrackOffset (int slot, int64_t samples);

    /** Writes the mean of a slot's channels over its first frames, at most maxFrames, into
        destination and returns how many frames it wrote (0 for an empty slot). Takes
        trackStorageLock for the copy, so it is safe on any thread but the audio thread. */
    int readMonoStart (int slot, float* destination, int maxFrames) const;

    //==============================================================================
    // The saved session (ProcessorSessionState.cpp, with SessionRecall)
    /** What a project saves now: the tracks by file, offsets, marks, match and blind state;
        while a restore is under way, the session being restored. Message thread. */
    SessionState getSessionState() const;

    /** Resets the session and restores a saved one (see SessionRecall): the files load in the
        background, and a saved match is measured and applied again once they are in. */
    void restoreSessionState (const SessionState& state);
    bool isRestoringSession() const;

    /** Counts the restores begun, so that an open window knows to show the restored rows. */
    int getSessionRestoreCount() const;

    /** Why a slot's saved file did not come back, and which file that was. */
    SessionRecall::Problem getSavedFileProblem (int slot) const;
    juce::File getSavedFile (int slot) const;

    /** The slot's file has changed in size or time since the session was saved. */
    bool isChangedSinceSaved (int slot) const;

    /** Loads a located file in place of a slot's missing one, at its saved offset. */
    void relinkTrack (int slot, const juce::File& file);

    /** The slots whose missing file has a namesake in a folder. */
    std::vector<int> findRelinkableTracks (const juce::File& folder) const;

    /** Sets the output gain as a restored session had it, kept within [0, ceiling]. */
    void setOutputGain (float gain);

    //==============================================================================
    // Following the host's transport (ProcessorHostTransport.cpp)
    /** While on, the host's playing drives playback: from the host's position less the host
        start position, stopping when the host stops. Off, playback is Quenlar's own. */
    void setFollowHostTransport (bool shouldFollow);
    bool isFollowingHostTransport() const;

    /** The host position where Quenlar's timeline starts (0 by default). */
    void setHostStartPosition (int64_t hostSamples);
    int64_t getHostStartPosition() const;

    /** The host's position as the last block saw it (0 before any host gave one). */
    int64_t getLastHostPosition() const;

    /** "Start at host position here": the host's current position becomes Quenlar's start. */
    void startAtHostPosition();

    //==============================================================================
    // Loudness analysis
    void startAnalysis (int job) override;
    void stopAnalysis();
    AnalysisStatus analysisStatus() const noexcept { return analysis.analysisStatus.load(); }

    /** A match has been measured and can be applied; applied, it sounds. */
    bool matchReady() const noexcept { return analysis.matchReady.load(); }

    /** A track arrived while the match was applied: the match stays on and is measured
        again with it, the new track silent until its gain is known. */
    bool isRematchPending() const noexcept { return analysis.rematchPending.load(); }
    bool matchApplied() const noexcept { return analysis.matchApplied.load(); }

    /** The gains as the audio thread applies them (linear; 0 for a slot out of range), the
        output gain's ceiling and the makeup the last match gave it, and the loudness the
        matched tracks sound at before the output level moves it. */
    float trackGain (int slot) const noexcept { return isSlotInRange (slot) ? gains.trackGain[(size_t) slot].load() : 0.0f; }
    float outputGain() const noexcept { return gains.outputGain.load(); }
    float outputGainCeiling() const noexcept { return gains.outputGainCeiling.load(); }
    float matchMakeupGain() const noexcept { return gains.matchMakeupGain.load(); }
    double matchedLoudness() const noexcept { return gains.matchedLoudness.load(); }

    //==============================================================================
    // The transport as it stands
    bool playing() const noexcept { return transport.playing.load(); }
    int64_t position() const noexcept { return transport.position.load(); }
    int64_t cuePosition() const noexcept { return transport.cuePosition.load(); }
    bool cueSet() const noexcept { return transport.cueSet.load(); }

    /** The selected slot, which the next blocks crossfade to, and the slot that sounds, which
        becomes the selected one when the crossfade finishes. */
    int targetSlot() const noexcept { return transport.targetSlot.load(); }
    int currentSlot() const noexcept { return transport.currentSlot.load(); }
    void setTargetSlot (int slot) noexcept { transport.targetSlot.store (slot); }

    /** Selects a slot that sounds at once, without a crossfade (the first track to arrive). */
    void selectWithoutCrossfade (int slot) noexcept
    {
        transport.targetSlot.store (slot);
        transport.currentSlot.store (slot);
    }

    //==============================================================================
    // The tracks themselves (ProcessorTracks.cpp)
    /** Whether a slot holds a track; false out of range. Where the slots cannot change:
        the message thread, inside holdTracks, or the audio thread under audioLock. */
    bool isSlotLoaded (int slot) const noexcept { return isSlotInRange (slot) && slots[(size_t) slot].loaded; }

    /** A slot's track itself, not a copy, for readers that need its audio or waveform. Read
        it only where the slots cannot change: on the message thread, which is where they
        are replaced, inside holdTracks, or on the audio thread under audioLock. The slot
        must be in range. */
    const TrackSlot& getTrack (int slot) const noexcept
    {
        jassert (isSlotInRange (slot));
        return slots[(size_t) juce::jlimit (0, numSlots - 1, slot)];
    }

    /** Calls whileHeld with every slot's audio held in place, as long as it runs, so that
        another thread may read the tracks (getTrack) while playback goes on. Gives up without
        calling it when shouldStop asks to while it waits; returns whether it called it. Not
        for the audio thread. */
    bool holdTracks (const StopRequest& shouldStop, const std::function<void()>& whileHeld) const;

    //==============================================================================
    // Window state kept across windows (message thread)
    bool lightMode() const noexcept { return windowState.lightMode; }
    void setLightMode (bool light) noexcept { windowState.lightMode = light; }
    bool hideInfo() const noexcept { return windowState.hideInfo; }
    void setInfoHidden (bool hidden) noexcept { windowState.hideInfo = hidden; }
    bool hideWaveforms() const noexcept { return windowState.hideWaveforms; }
    void setWaveformsHidden (bool hidden) noexcept { windowState.hideWaveforms = hidden; }
    bool blindMode() const noexcept { return windowState.blindMode; }
    void setBlindMode (bool blind) noexcept { windowState.blindMode = blind; }
    bool playFromStart() const noexcept { return windowState.playFromStart; }
    void setPlayFromStart (bool fromStart) noexcept { windowState.playFromStart = fromStart; }

    /** The zoom as stored; getWindowZoom gives the one the window can use. */
    float zoom() const noexcept { return windowState.zoom; }
    void setZoom (float newZoom) noexcept { windowState.zoom = newZoom; }

    const juce::String& exportName() const noexcept { return windowState.exportName; }
    void setExportName (const juce::String& name) { windowState.exportName = name; }

    //==============================================================================
    // Preferences
    juce::File getPreferencesFile() const;
    void loadPreferences();
    void savePreferences();

    //==============================================================================
    // Exported files (ProcessorExport.cpp)
    /** Writes one exported file at the host rate (ExportWav::write). Throws nothing. */
    [[nodiscard]] ExportWavResult writeExportWav (const ExportAudio& audio,
                                                  const juce::File& file,
                                                  const juce::String& originalName,
                                                  size_t nameFieldBytes = 0,
                                                  const SealedName::SealKey* seal = nullptr,
                                                  const juce::String& letter = {});
    [[nodiscard]] ExportWavResult writeExportWav (const juce::AudioBuffer<float>& audio,
                                                  const juce::File& file,
                                                  const juce::String& originalName);
    juce::String readStoredName (const juce::File& file);

    //==============================================================================
    // Update check
    /** Keeps the running update check until the processor goes, which ends it first. */
    void keepUpdateCheck (std::unique_ptr<OwnedJob> check);

    /** True for the first caller only: the one that starts this processor's check. */
    [[nodiscard]] bool claimUpdateCheck() noexcept { return ! update.updateCheckStarted.exchange (true); }
    bool updateCheckStarted() const noexcept { return update.updateCheckStarted.load(); }

    /** The version the check found, and whether it is newer than the one dismissed.
        Message thread. */
    void recordLatestVersion (const juce::String& version, bool newer)
    {
        update.latestVersion = version;
        update.updateAvailable.store (newer);
    }

    /** The listener closed the notice: this version is not announced again. Message thread. */
    void dismissUpdate()
    {
        update.updateSeen = update.latestVersion;
        update.updateAvailable.store (false);
    }

    /** Whether this installation checks for updates at all (a preference, on by default).
        Message thread. */
    bool areUpdateChecksOn() const noexcept { return update.updateChecksOn; }
    void setUpdateChecksOn (bool on) noexcept { update.updateChecksOn = on; }

    /** When any instance of this installation last asked for the published version (a
        preference, so that a new process within a day does not ask again), and the version
        it found. Message thread. */
    juce::Time getLastUpdateCheck() const noexcept { return update.lastUpdateCheck; }
    const juce::String& getLastPublishedVersion() const noexcept { return update.lastPublishedVersion; }
    void noteUpdateCheck (juce::Time when) noexcept { update.lastUpdateCheck = when; }
    void notePublishedVersion (const juce::String& version) { update.lastPublishedVersion = version; }

    /** Takes the last check's time and version from the preferences file when another
        instance or process has checked since this one read it. Message thread. */
    void reloadUpdateCheck();

    bool updateAvailable() const noexcept { return update.updateAvailable.load(); }
    const juce::String& latestVersion() const noexcept { return update.latestVersion; }
    const juce::String& updateSeen() const noexcept { return update.updateSeen; }

private:
    // Written by prepareToPlay on the host's thread, read by loading, the worker and export.
    // A change that converts the tracks again is stored while audioLock is held.
    std::atomic<double> hostSampleRate { defaultSampleRate };
    juce::AudioFormatManager formatManager;

    // The state below is read through the accessors of the same names above, so each field
    // sits in a group named after its concern.
    struct Transport
    {
        std::atomic<bool> playing { false };
        std::atomic<int64_t> position { 0 };
        std::atomic<int64_t> resumePosition { 0 };
        std::atomic<int64_t> cuePosition { 0 };
        std::atomic<bool> cueSet { false };
        std::atomic<int> currentSlot { -1 };
        std::atomic<int> targetSlot { -1 };
    };

    Transport transport;
    int fadePosition = -1; // audio thread only
    int fadeTarget = -1; // audio thread only: the slot the running fade heads for
    std::array<float, numSlots> fadeFrom {}; // audio thread only: each slot's share as the fade began
    std::atomic<int> fadeLength { 0 }; // set by prepareToPlay, read by the audio thread
    TransportRamp transportRamp; // audio thread only: the fade of starts, stops and seeks

    // The loop region; loopEnd <= loopStart means none. Writers bump loopVersion to an odd
    // value before and to an even one after storing the pair, so that the audio thread can
    // tell a half-written pair and keep the loop of its previous block instead.
    std::atomic<int64_t> loopStart { 0 };
    std::atomic<int64_t> loopEnd { 0 };
    std::atomic<uint32_t> loopVersion { 0 };

    struct Gains
    {
        std::array<std::atomic<float>, numSlots> trackGain {};
        std::atomic<float> outputGain { 1.0f };
        std::atomic<float> outputGainCeiling { 1.0f };
        std::atomic<float> matchMakeupGain { 1.0f };
        std::atomic<double> matchedLoudness { TrackSlot::unmeasured };
    };

    Gains gains;

    // Offsets on the timeline (see getTrackOffset); reset when a slot is loaded or cleared.
    std::array<std::atomic<int64_t>, numSlots> trackOffset {};

    struct Analysis
    {
        std::atomic<int> analysisJob { 0 };
        std::atomic<AnalysisStatus> analysisStatus { AnalysisStatus::idle };
        std::atomic<bool> matchReady { false };
        std::atomic<bool> matchApplied { false };
        std::atomic<bool> rematchPending { false };
    };

    Analysis analysis;

    class AnalysisWorker;
    std::unique_ptr<AnalysisWorker> analysisWorker;

    // Kept across editors (message thread only)
    struct WindowState
    {
        bool lightMode = true;
        bool hideInfo = false;
        bool hideWaveforms = true;
        float zoom = 1.0f;
        bool blindMode = false;
        bool playFromStart = true;
        juce::String exportName;
    };

    WindowState windowState;

    struct UpdateState
    {
        juce::String latestVersion;
        juce::String updateSeen;
        bool updateChecksOn = true;
        juce::Time lastUpdateCheck;
        juce::String lastPublishedVersion;
        std::atomic<bool> updateAvailable { false };
        std::atomic<bool> updateCheckStarted { false };
    };

    UpdateState update;
    std::unique_ptr<OwnedJob> updateCheck; // message thread

    static_assert (std::atomic<bool>::is_always_lock_free);
    static_assert (std::atomic<int>::is_always_lock_free);
    static_assert (std::atomic<int64_t>::is_always_lock_free);
    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<uint32_t>::is_always_lock_free);
    static_assert (std::atomic<AnalysisStatus>::is_always_lock_free);

    /** The tests' one door to state that no operation sets (tests/support). */
    friend class ProcessorTestAccess;

    std::array<TrackSlot, numSlots> slots;

    /** Guards the slots' audio buffers while they change; the audio thread only try-locks it. */
    juce::CriticalSection audioLock;

    /** Also held by whoever replaces, clears or converts a slot's audio, and taken before
        audioLock. Readers off the message thread that need a slot's audio to stay put for
        longer than a moment (the analysis worker, the export, the alignment) hold this one
        instead of audioLock, so that playback goes on while they read. The audio thread
        never takes it. */
    juce::CriticalSection trackStorageLock;

    static bool isSlotInRange (int slot) noexcept { return slot >= 0 && slot < numSlots; }

    /** Keeps the transport at the same time in the music when the tracks are converted to a
        new rate: every position is rescaled, rounded to the nearest sample and clamped to
        `newPlayLength`, the play length the tracks will have once converted. Called with
        audioLock held. */
    void rescalePositions (double oldRate, double newRate, int64_t newPlayLength);

    /** Swaps a complete track into a slot under both locks; false when the host's rate has
        moved away from builtAtRate. */
    bool swapInTrack (int slot, TrackSlot& incoming, double builtAtRate, int64_t offset, bool fitLoop);

    /** Starts measuring the match again when a track arrived while it was applied, unless
        a match already waits for loads to finish. Message thread. */
    void restartPendingRematch();

    /** Stores a loop pair for the audio thread (see loopVersion); end <= start clears it. */
    void storeLoopRegion (int64_t start, int64_t end);

    /** The loop for one block, read without waiting; a loop too short for the current seam
        fade counts as none. Audio thread only. */
    LoopRegion readLoopRegionForBlock (int crossfadeLength) noexcept;

    /** What every stretch of one block is rendered with, read once for the block. */
    struct BlockRender
    {
        LoopRegion loop;
        int target = -1;
        int sounding = -1; // becomes the target when a crossfade finishes
        int crossfadeLength = 0;
        float outputGain = 1.0f;
        bool mayHoldNonFinite = false;
    };

    /** Renders output samples [first, end) of a block from timeline position `from` on,
        through the selection's crossfade and the loop; returns the timeline position after
        them. Audio thread. */
    int64_t renderSpan (juce::AudioBuffer<float>& buffer, int first, int end, int64_t from, BlockRender& block) noexcept;

    /** renderSpan for playback that runs into the loop's end, wrapping through the seam fade
        as often as the span needs. Audio thread. */
    int64_t renderLoopedSpan (juce::AudioBuffer<float>& buffer, int first, int end, int64_t from, BlockRender& block) noexcept;

    /** Stores where the timeline is after a block, or ends playback when it has passed the
        end of every track outside a loop. Audio thread. */
    void storeTimelineAfterBlock (int64_t timeline, const BlockRender& block, bool followingHost) noexcept;

    /** Serialises the writers of the loop pair (message thread and a rate change); the
        audio thread never takes it. */
    juce::CriticalSection loopWriteLock;
    LoopRegion blockLoop; // audio thread only: the loop of the last consistent read

    /** Reads the host's play head for a block: notes its position and, while following it,
        starts, places and stops playback by it. True when the block follows the host, which
        then owns the timeline (no loop wrap, no stop at a track's end). Audio thread, with
        audioLock held. */
    bool followHostForBlock() noexcept;

    std::atomic<bool> followHostTransport { false };
    std::atomic<int64_t> hostStartPosition { 0 };
    std::atomic<int64_t> lastHostPosition { 0 };
    bool hostWasPlaying = false; // audio thread only

    /** Counts the conversions to a new host rate. The worker reads it with audioLock held
        and publishes nothing if it changed during its job, so a match never mixes rates. */
    std::atomic<uint32_t> rateConversions { 0 };

    /** Guards analysisWorker itself: prepareToPlay may stop a job from the host's thread
        while the message thread starts one. Nothing takes audioLock while holding it. */
    juce::CriticalSection workerLock;

    LoadFailure lastLoadFailure = LoadFailure::none;

    std::unique_ptr<TrackLoader> trackLoader;
    std::unique_ptr<SessionRecall> sessionRecall;

    BlindState blindState{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE (QuenlarAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlarAudioProcessor)
};
