#pragma once

#include "insertgroup/LiveMeter.h"
#include "insertgroup/SwitchSchedule.h"
#include "track/SlotCount.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <vector>

/** The Inserts of one host process that are compared with each other: who is in it, who
    plays, their match gains and the blind order of their rows.

    Every member counts the samples it processes on a clock that all members share (see
    startBlock), and reads the one switch schedule to work out its own gain per sample, so a
    switch fades at the same sample in every member. The audio threads only read atomics and
    publish how far they have come; everything else happens under a lock they never take.

    A member takes the clock where the group has got to when it is prepared (or joins at its
    next block), which is where the host's next cycle begins when members are prepared
    together, as hosts do when they start. A member that finds itself more than a block behind
    the others (the host stopped calling it for a while, or prepared it while they ran) takes
    the clock again, as far behind the front as its blocks used to start: exact when the host
    calls the members in the order it did before, else at most a block away. A member new to a
    running group has no such order to go by, so it too may be a block away (the host's play
    position is not used to line them up, since it stands still and jumps). */
class InsertGroup
{
public:
    static constexpr int maxMembers = numSlots;
    static_assert (maxMembers <= SwitchSchedule::largestMember + 1);

    /** Samples of a switch's crossfade at a rate: 8 ms. */
    static int64_t fadeLength (double sampleRate) noexcept;

    //==============================================================================
    // Membership (never on an audio thread)

    /** Adds a member measured by `meter`, which must outlive its membership. Returns its
        number, or -1 when the group is full. The first member plays at once. */
    int join (LiveMeter& meter);

    /** Removes the member; when it was playing, the first one left takes over. */
    void leave (int member);

    /** The host's name for the member's track; empty for none. */
    void setTrackName (int member, const juce::String& name);

    int numMembers() const;

    /** Counts every join and leave, so that something that began with the members as they
        were (a blind test) can tell that they changed. */
    int membershipChanges() const;

    //==============================================================================
    // The audio thread

    /** The clock position a member that starts processing now should take. */
    int64_t clockForNewMember() const noexcept { return frontier.load(); }

    /** What a member is prepared for: the most samples it takes at once (a switch leaves
        room for them) and its rate, which sets the crossfade's length. */
    void announce (int blockSize, double sampleRate) noexcept;

    /** Samples of a switch's crossfade in this group. */
    int64_t fadeSamples() const noexcept { return fade.load(); }

    /** The most samples any member has taken at once. */
    int64_t largestBlockSize() const noexcept { return largestBlock.load(); }

    /** Tells the group a member is about to process [clock, clock + numSamples), before it
        reads the schedule; starts a switch that was waiting, when it now can. The member reads
        the schedule after this returns. */
    void startBlock (int member, int64_t clock, int numSamples) noexcept;

    SwitchSchedule::Fade schedule() const noexcept { return switches.read(); }

    /** The member's linear match gain. */
    float gainOf (int member) const noexcept;

    //==============================================================================
    // The window and the session

    struct Row
    {
        int member = -1;
        juce::String name;
        double loudness = LiveLoudness::unmeasurable;
        double truePeak = LiveTruePeak::unmeasurable;
        double seconds = 0.0;
        double gainDb = 0.0;
        bool playing = false;
    };

    /** One row per member in the order shown: by member number, or shuffled while blind;
        names read "Insert n" where the host gives none. */
    std::vector<Row> rows() const;

    /** Crossfades to a member, or to the member in a row as shown. A switch waits while a
        crossfade before it may still be ahead of a member (see trySwitching). */
    void select (int member);
    void selectRow (int row);

    /** Switches to a member without a fade (a restored session). */
    void playAtOnce (int member);

    /** The member selected last: the one playing, or about to. */
    int playingMember() const noexcept;

    /** Gains that bring every measured member to the loudness of the quietest, the loudest
        true peak then at -0.1 dBTP, as the file comparison's match does. False, and nothing
        changed, with fewer than two measured members. */
    bool matchLoudness();

    void setGainDb (int member, double gainDb);
    double gainDbOf (int member) const;

    /** True while some member plays at a gain other than 0 dB. */
    bool isMatched() const;

    /** Every member back to 0 dB. */
    void clearGains();

    /** Every member starts measuring afresh. */
    void measureAgain();

    /** Blind shows rows as letters in a shuffled order; turning it on (or shuffling) draws a
        new order. */
    void setBlind (bool shouldBeBlind, juce::Random& random);
    void shuffle (juce::Random& random);
    bool isBlind() const;

    /** The row a member is shown in; -1 for none. Moving puts it into that row. */
    int rowOf (int member) const;
    void moveToRow (int member, int row);

    /** Shows the members in this order while blind; refused (false) unless it holds every
        member once. */
    bool setBlindOrder (const std::vector<int>& order);

private:
    struct Member
    {
        bool present = false;
        juce::String trackName;
        LiveMeter* meter = nullptr;
        std::atomic<float> gain{1.0f};
        double gainDb = 0.0;
        /** The first sample of the group clock that the member has yet to read the schedule
            for; `absent` when it is not a member. */
        std::atomic<int64_t> reached{absent};
    };

    static constexpr int64_t absent = INT64_MAX;

    /** Starts the waiting switch when no member that keeps up can still meet the crossfade
        before it: the new schedule then agrees with the old one over every sample that a
        member has still to take. A member that fell far behind the others (not processed by
        the host) is not waited for. Any thread, without waiting. */
    void trySwitching() noexcept;

    std::vector<int> membersInOrder() const; // under the lock
    void removeFromOrder (int member);       // under the lock

    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<int64_t>::is_always_lock_free);

    juce::CriticalSection lock;
    std::array<Member, maxMembers> members;
    std::vector<int> blindOrder;
    bool blind = false;
    int membershipChangeCount = 0;

    SwitchSchedule switches;
    std::atomic<int> pendingTarget{SwitchSchedule::noMember};
    std::atomic<int64_t> frontier{0};
    std::atomic<int> largestBlock{0};
    std::atomic<int64_t> fade{fadeLength (48000.0)};
};
