#pragma once

#include "sessionstate/SessionState.h"

#include <juce_events/juce_events.h>

#include <array>
#include <optional>
#include <vector>

class QuenlarAudioProcessor;

/** Brings a saved session back into the processor and keeps what could not come back. The
    files load in the background through the processor's loader; once all are in, the offsets,
    the loop, the cue and the selection are set and a saved match is measured and applied
    again, then the output gain. A file that is missing or cannot be loaded keeps its saved
    entry, shown in its row and saved again, until its row is removed or a file is loaded or
    located for it. Message thread, but for restoreLater. */
class SessionRecall : private juce::Timer,
                      private juce::AsyncUpdater
{
public:
    explicit SessionRecall (QuenlarAudioProcessor& processorToUse);
    ~SessionRecall() override;

    /** Starts restoring; the processor has been reset to an empty session just before. */
    void restore (const SessionState& state);

    /** Restores on the message thread, from a host that hands the state over on another. */
    void restoreLater (SessionState state);

    /** Files still loading, or the match after them still to be measured and applied. */
    bool isRestoring() const;

    /** How many restores have begun, so that a window can tell its rows were replaced. */
    int getRestoreCount() const { return restoreCount; }

    /** Drops everything saved and pending, as the main menu's Reset does. */
    void clear();

    /** The slot is taken over by the user (loaded anew or removed): its saved entry, its
        pending offset and its "changed" note go. */
    void forgetSlot (int slot);

    enum class Problem
    {
        none,
        /** The saved file is not there (or is no plain file). */
        missing,
        /** The file is there but could not be loaded. */
        unreadable
    };

    /** Why a slot's saved file did not load, if it did not. */
    Problem getProblem (int slot) const;

    /** The saved file of a slot whose file did not load; a default File when there is none. */
    juce::File getSavedFile (int slot) const;

    /** The slot's file differs in size or time from when the session was saved. */
    bool isChangedSinceSaved (int slot) const;

    /** Loads another file in place of a slot's missing one, at the saved offset. */
    void relink (int slot, const juce::File& file);

    /** The slots whose missing file has a namesake in a folder, in slot order. */
    std::vector<int> findRelinkable (const juce::File& folder) const;

    /** Puts into a state taken from the processor what is not (yet) in the processor: while a
        restore runs, the state being restored; afterwards the entries of files that did not
        load. */
    void addPendingTo (SessionState& state) const;

private:
    struct Entry
    {
        SessionState::Track saved;
        /** The rate the saved offset is in. */
        double rate = 48000.0;
        /** The file loaded for it (the saved one, or one located in its place). */
        juce::File file;
        bool loading = false;
        Problem problem = Problem::none;
        bool changed = false;
    };

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void settleLoads();
    void finishRestore();
    void startLoad (int slot, const juce::File& file);

    QuenlarAudioProcessor& processor;
    std::array<std::optional<Entry>, SessionState::numSlots> entries;

    /** The session being restored until its files are in and its match is applied. */
    std::optional<SessionState> restoring;
    bool waitingForMatch = false;
    int restoreCount = 0;

    juce::CriticalSection laterLock;
    std::optional<SessionState> later;

    JUCE_DECLARE_NON_COPYABLE (SessionRecall)
};
