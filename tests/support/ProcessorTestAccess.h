#pragma once

#include "engine/AnalysisWorker.h"
#include "engine/QuenlarAudioProcessor.h"

/** The tests' one way into the processor's private state, for what no operation sets or
    shows: forcing the transport, the gains or the analysis into a state a test starts from,
    reading the audio thread's own fields, and holding a slot or a lock the way the engine
    does. Everything else goes through the processor's operations and accessors. */
class ProcessorTestAccess
{
public:
    using Processor = QuenlarAudioProcessor;

    //==============================================================================
    // The tracks and the locks
    static TrackSlot& slot (Processor& p, int slot) { return p.slots[(size_t) slot]; }
    static juce::CriticalSection& audioLock (Processor& p) { return p.audioLock; }
    static juce::CriticalSection& trackStorageLock (Processor& p) { return p.trackStorageLock; }
    static void setHostSampleRate (Processor& p, double rate) { p.hostSampleRate.store (rate); }
    static int64_t trackOffset (const Processor& p, int slot) { return p.trackOffset[(size_t) slot].load(); }
    static void setTrackOffset (Processor& p, int slot, int64_t offset) { p.trackOffset[(size_t) slot].store (offset); }

    //==============================================================================
    // The transport as the audio thread keeps it
    static void setPlaying (Processor& p, bool playing) { p.transport.playing.store (playing); }
    static void setPosition (Processor& p, int64_t position) { p.transport.position.store (position); }
    static int64_t resumePosition (const Processor& p) { return p.transport.resumePosition.load(); }
    static void setResumePosition (Processor& p, int64_t position) { p.transport.resumePosition.store (position); }
    static void setCuePosition (Processor& p, int64_t position) { p.transport.cuePosition.store (position); }
    static void setCueSet (Processor& p, bool set) { p.transport.cueSet.store (set); }
    static void setCurrentSlot (Processor& p, int slot) { p.transport.currentSlot.store (slot); }
    static int fadePosition (const Processor& p) { return p.fadePosition; }
    static int fadeLength (const Processor& p) { return p.fadeLength.load(); }
    static TransportRamp& transportRamp (Processor& p) { return p.transportRamp; }
    static int64_t loopStart (const Processor& p) { return p.loopStart.load(); }
    static int64_t loopEnd (const Processor& p) { return p.loopEnd.load(); }

    //==============================================================================
    // Gains and the match
    static void setTrackGain (Processor& p, int slot, float gain) { p.gains.trackGain[(size_t) slot].store (gain); }
    static void setOutputGain (Processor& p, float gain) { p.gains.outputGain.store (gain); }
    static void setOutputGainCeiling (Processor& p, float gain) { p.gains.outputGainCeiling.store (gain); }
    static void setMatchMakeupGain (Processor& p, float gain) { p.gains.matchMakeupGain.store (gain); }
    static void setMatchedLoudness (Processor& p, double loudness) { p.gains.matchedLoudness.store (loudness); }
    static void setAnalysisStatus (Processor& p, AnalysisStatus status) { p.analysis.analysisStatus.store (status); }
    static void setMatchReady (Processor& p, bool ready) { p.analysis.matchReady.store (ready); }
    static void setMatchApplied (Processor& p, bool applied) { p.analysis.matchApplied.store (applied); }

    /** The running or last analysis job's thread, null before any. */
    static juce::Thread* analysisWorker (Processor& p) { return p.analysisWorker.get(); }

    //==============================================================================
    // The update check
    static void setLatestVersion (Processor& p, const juce::String& version) { p.update.latestVersion = version; }
    static void setUpdateSeen (Processor& p, const juce::String& version) { p.update.updateSeen = version; }
    static void setUpdateAvailable (Processor& p, bool available) { p.update.updateAvailable.store (available); }
    static void setUpdateCheckStarted (Processor& p, bool started) { p.update.updateCheckStarted.store (started); }
};
