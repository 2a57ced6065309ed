/*
 * Keeps one comparison group: membership, names, gains and the blind order change under the
 * critical section on the message thread, while each member's audio thread calls startBlock to
 * publish how far it has read the switch schedule and to push the shared frontier forward. A
 * crossfade the window asks for is parked in pendingTarget and handed to the schedule by
 * trySwitching. That can run from select, leave or any member's startBlock, whichever first finds
 * no member that keeps up still short of the previous fade's end. Rows are member numbers in
 * ascending order, or the stored blindOrder while blind.
 */
#include "insertgroup/InsertGroup.h"

#include "analysis/MatchGains.h"

#include <algorithm>
#include <cmath>

int64_t InsertGroup::fadeLength (double sampleRate) noexcept
{
    // Rounds the rate times 8 ms, falling back to 48 kHz when the rate is unknown: 48000 gives 384
    // samples, 44100 gives 353, and the result is never below one sample.
    return std::max<int64_t> (1, (int64_t) std::llround ((sampleRate > 0.0 ? sampleRate : 48000.0) * 0.008));
}

int InsertGroup::join (LiveMeter& meter)
{
    const juce::ScopedLock sl (lock);

    for (int m = 0; m < maxMembers; ++m)
    {
        auto& member = members[(size_t) m];

        if (! member.present)
        {
            member.present = true;
            member.trackName = {};
            member.meter = &meter;
            member.gain = 1.0f;
            member.gainDb = 0.0;
            // Starts at the frontier, so trySwitching counts the newcomer as keeping up from its
            // first block rather than as far behind or absent.
            member.reached = frontier.load();
            ++membershipChangeCount;

            // While blind the newcomer is appended as the last row, and the rows already shown
            // keep their places.
            if (blind)
                blindOrder.push_back (m);

            // A group with nothing playing lets its first member play at once, without a fade.
            if (switches.target() == SwitchSchedule::noMember)
                switches.playAtOnce (m);

            return m;
        }
    }

    return -1;
}

void InsertGroup::leave (int member)
{
    const juce::ScopedLock sl (lock);

    if (member < 0 || member >= maxMembers || ! members[(size_t) member].present)
        return;

    auto& m = members[(size_t) member];
    m.present = false;
    // Marked absent so that trySwitching never waits for a member that has gone.
    m.reached = absent;
    m.meter = nullptr;
    m.trackName = {};
    removeFromOrder (member);
    ++membershipChangeCount;

    const auto left = membersInOrder();

    // An empty group starts over: the next one to join finds no blind order and no block
    // size of members long gone.
    if (left.empty())
    {
        blind = false;
        blindOrder.clear();
        largestBlock = 0;
    }

    if (playingMember() == member)
    {
        // The replacement is the lowest member number left, not the first row shown while blind,
        // and it fades in under the usual waiting rules; with nobody left, any waiting switch is
        // dropped as well.
        if (left.empty())
        {
            pendingTarget = SwitchSchedule::noMember;
            switches.playAtOnce (SwitchSchedule::noMember);
        }
        else
        {
            pendingTarget = *std::min_element (left.begin(), left.end());
            trySwitching();
        }
    }
}

void InsertGroup::setTrackName (int member, const juce::String& name)
{
    const juce::ScopedLock sl (lock);

    if (member >= 0 && member < maxMembers)
        members[(size_t) member].trackName = name;
}

int InsertGroup::numMembers() const
{
    const juce::ScopedLock sl (lock);
    return (int) membersInOrder().size();
}

int InsertGroup::membershipChanges() const
{
    const juce::ScopedLock sl (lock);
    return membershipChangeCount;
}

void InsertGroup::startBlock (int member, int64_t clock, int numSamples) noexcept
{
    // The frontier moves before the schedule is read, so that a switch is never placed
    // inside a stretch a member already took with the old schedule (see trySwitching). The
    // member counts as being at the start of its block until it has read the schedule.
    const auto end = clock + numSamples;
    const auto isMember = member >= 0 && member < maxMembers;

    if (isMember)
        members[(size_t) member].reached = clock;

    // Raises the frontier to the furthest block end any member has announced;
    // compare_exchange_weak reloads reachedSoFar on failure, so the loop ends once another thread
    // has got as far or further.
    auto reachedSoFar = frontier.load();

    while (reachedSoFar < end && ! frontier.compare_exchange_weak (reachedSoFar, end))
    {
    }

    // The same running maximum for block size, which sets both the margin before a switch and how
    // far behind a member may fall and still be waited for.
    auto block = largestBlock.load();

    while (block < numSamples && ! largestBlock.compare_exchange_weak (block, numSamples))
    {
    }

    if (pendingTarget.load() != SwitchSchedule::noMember)
        trySwitching();

    // Any switch started after this point is placed two largest blocks beyond a frontier that is
    // already at or past this end.
    if (isMember)
        members[(size_t) member].reached = end;
}

void InsertGroup::announce (int blockSize, double sampleRate) noexcept
{
    auto block = largestBlock.load();

    while (block < blockSize && ! largestBlock.compare_exchange_weak (block, blockSize))
    {
    }

    // A plain store: the member that announced last sets the fade length for the whole group.
    fade = fadeLength (sampleRate);
}

void InsertGroup::trySwitching() noexcept
{
    auto pending = pendingTarget.load();

    if (pending == SwitchSchedule::noMember)
        return;

    const auto current = switches.read();
    const auto front = frontier.load();
    const auto block = (int64_t) largestBlock.load();

    // Only while the schedule holds a crossfade can a member still be inside one; with previous
    // equal to target the switch may start at once.
    if (current.previous != current.target)
    {
        const auto fadeEnd = current.start + fade.load();
        // Members more than eight largest blocks behind the front (at least 8192 samples) count as
        // stalled and are not waited for: with 512-sample blocks and the front at 100000, a member
        // below 91808 does not hold the switch back.
        const auto keepingUp = front - 8 * std::max<int64_t> (block, 1024);

        for (const auto& member : members)
        {
            const auto reached = member.reached.load();

            // A member that keeps up and has not yet read past the fade's end could still meet the
            // old fade, so the switch stays pending until a later startBlock or select tries
            // again.
            if (reached != absent && reached >= keepingUp && reached < fadeEnd)
                return;
        }
    }

    // Only one thread starts a waiting switch.
    if (! pendingTarget.compare_exchange_strong (pending, SwitchSchedule::noMember))
        return;

    // No member has started past the frontier; one that is inside a block right now may go
    // past it by that block, so the fade begins two of the largest blocks later.
    if (pending != current.target)
        switches.switchTo (pending, front + 2 * block);
}

int InsertGroup::playingMember() const noexcept
{
    // A waiting target counts as playing already, so rows and select treat a requested switch as
    // done before its fade begins.
    const auto pending = pendingTarget.load();
    return pending != SwitchSchedule::noMember ? pending : switches.target();
}

float InsertGroup::gainOf (int member) const noexcept
{
    // Out-of-range members get a gain of 0 rather than reading outside the array.
    return member >= 0 && member < maxMembers ? members[(size_t) member].gain.load() : 0.0f;
}

std::vector<int> InsertGroup::membersInOrder() const
{
    // While blind the stored shuffled order is the answer; otherwise the present members in
    // ascending number.
    if (blind)
        return blindOrder;

    std::vector<int> order;

    for (int m = 0; m < maxMembers; ++m)
        if (members[(size_t) m].present)
            order.push_back (m);

    return order;
}

void InsertGroup::removeFromOrder (int member)
{
    blindOrder.erase (std::remove (blindOrder.begin(), blindOrder.end(), member), blindOrder.end());
}

std::vector<InsertGroup::Row> InsertGroup::rows() const
{
    const juce::ScopedLock sl (lock);
    std::vector<Row> result;
    const auto playing = playingMember();

    for (const auto m : membersInOrder())
    {
        const auto& member = members[(size_t) m];
        Row row;
        row.member = m;
        // Member 0 with no host name reads "Insert 1".
        row.name = member.trackName.isNotEmpty() ? member.trackName : "Insert " + juce::String (m + 1);
        // Only present members are listed, and each of them has the meter that join stored.
        row.loudness = member.meter->integrated();
        row.truePeak = member.meter->truePeakDb();
        row.seconds = member.meter->secondsMeasured();
        row.gainDb = member.gainDb;
        row.playing = m == playing;
        result.push_back (row);
    }

    return result;
}

void InsertGroup::select (int member)
{
    const juce::ScopedLock sl (lock);

    // Ignores absent members and the one already playing or waiting, so selecting it again does
    // not restart a fade.
    if (member < 0 || member >= maxMembers || ! members[(size_t) member].present || playingMember() == member)
        return;

    // A newer selection overwrites one still waiting; only the last is ever scheduled.
    pendingTarget = member;
    trySwitching();
}

void InsertGroup::selectRow (int row)
{
    int member = -1;

    {
        const juce::ScopedLock sl (lock);
        const auto order = membersInOrder();

        // A row out of range leaves member at -1, which select ignores.
        if (row >= 0 && row < (int) order.size())
            member = order[(size_t) row];
    }

    select (member);
}

void InsertGroup::playAtOnce (int member)
{
    const juce::ScopedLock sl (lock);

    if (member >= 0 && member < maxMembers && members[(size_t) member].present)
    {
        // Drops any waiting switch first, so a later startBlock does not fade away from the member
        // restored here.
        pendingTarget = SwitchSchedule::noMember;
        switches.playAtOnce (member);
    }
}

bool InsertGroup::matchLoudness()
{
    const juce::ScopedLock sl (lock);
    // Slots are indexed by member number, which maxMembers being numSlots allows; absent members
    // go in as not loaded.
    std::array<TrackSlot, numSlots> slots;

    for (int m = 0; m < maxMembers; ++m)
    {
        const auto& member = members[(size_t) m];
        auto& slot = slots[(size_t) m];
        slot.loaded = member.present;

        if (member.present)
        {
            slot.loudness = member.meter->integrated();
            slot.truePeak = member.meter->truePeakDb();
        }
    }

    const auto gains = computeMatchGains (slots);

    // On failure every member keeps its previous gains.
    if (! gains.matched)
        return false;

    for (int m = 0; m < maxMembers; ++m)
    {
        auto& member = members[(size_t) m];

        if (member.present)
        {
            // The dB value shown and the linear gain the audio thread reads come from the same
            // match, and only present members take them.
            member.gainDb = slots[(size_t) m].matchGainDb;
            member.gain = gains.trackGains[(size_t) m];
        }
    }

    return true;
}

void InsertGroup::setGainDb (int member, double gainDb)
{
    const juce::ScopedLock sl (lock);

    if (member < 0 || member >= maxMembers || ! std::isfinite (gainDb))
        return;

    auto& m = members[(size_t) member];
    // Clamped between -100 dB and the match's largest raise, then made linear: -6 dB gives
    // 10^(-0.3), about 0.501.
    m.gainDb = std::clamp (gainDb, -100.0, MatchGains::largestRaiseDb);
    m.gain = (float) std::pow (10.0, m.gainDb / 20.0);
}

double InsertGroup::gainDbOf (int member) const
{
    const juce::ScopedLock sl (lock);
    return member >= 0 && member < maxMembers ? members[(size_t) member].gainDb : 0.0;
}

bool InsertGroup::isMatched() const
{
    const juce::ScopedLock sl (lock);

    for (const auto& member : members)
        if (member.present && ! juce::exactlyEqual (member.gainDb, 0.0))
            return true;

    return false;
}

void InsertGroup::clearGains()
{
    const juce::ScopedLock sl (lock);

    for (auto& member : members)
    {
        member.gainDb = 0.0;
        member.gain = 1.0f;
    }
}

void InsertGroup::measureAgain()
{
    const juce::ScopedLock sl (lock);

    for (auto& member : members)
        if (member.present)
            member.meter->measureAgain();
}

void InsertGroup::setBlind (bool shouldBeBlind, juce::Random& random)
{
    const juce::ScopedLock sl (lock);

    if (shouldBeBlind)
    {
        // Clearing blind first makes membersInOrder give ascending member numbers instead of the
        // old blind order, so turning blind on while already blind reshuffles from that order.
        blind = false;
        blindOrder = membersInOrder();
        blind = true;
        shuffle (random);
    }
    else
    {
        blind = false;
        blindOrder.clear();
    }
}

void InsertGroup::shuffle (juce::Random& random)
{
    // Takes the lock again, which the critical section allows when setBlind already holds it.
    // nextInt (i + 1) picks from 0 to i, so with three rows the last swaps with any of the three,
    // then the middle with either of the first two.
    const juce::ScopedLock sl (lock);

    // Fisher-Yates with the caller's generator, so that a test can repeat an order.
    for (auto i = (int) blindOrder.size() - 1; i > 0; --i)
        std::swap (blindOrder[(size_t) i], blindOrder[(size_t) random.nextInt (i + 1)]);
}

bool InsertGroup::isBlind() const
{
    const juce::ScopedLock sl (lock);
    return blind;
}

int InsertGroup::rowOf (int member) const
{
    const juce::ScopedLock sl (lock);
    // Also -1 for an absent member or a number out of range.
    const auto order = membersInOrder();
    const auto found = std::find (order.begin(), order.end(), member);
    return found == order.end() ? -1 : (int) (found - order.begin());
}

void InsertGroup::moveToRow (int member, int row)
{
    const juce::ScopedLock sl (lock);

    // Outside blind mode the rows follow member number and cannot be moved.
    if (! blind)
        return;

    const auto from = std::find (blindOrder.begin(), blindOrder.end(), member);

    // Swaps, so the member that held the target row takes the moved member's old one: [2, 0, 1]
    // with member 1 moved to row 0 becomes [1, 0, 2].
    if (from != blindOrder.end() && row >= 0 && row < (int) blindOrder.size())
        std::iter_swap (from, blindOrder.begin() + row);
}

bool InsertGroup::setBlindOrder (const std::vector<int>& order)
{
    const juce::ScopedLock sl (lock);
    // Comparing sorted copies checks that the order holds exactly the current members, each once:
    // [0, 0, 2] against members 0, 1, 2 is refused.
    auto sorted = order;
    std::sort (sorted.begin(), sorted.end());
    auto present = blindOrder;
    std::sort (present.begin(), present.end());

    if (! blind || sorted != present)
        return false;

    blindOrder = order;
    return true;
}
