/*
 * Runs one blind test over the Inserts of one InsertGroup. start records the group's membership
 * count and its rows, then makes the group blind, shuffles it and begins the first round of a
 * BlindTestSession. Each track index in that session is a member's place in ascending member
 * order. Every listener action first calls checkMembers, which ends the test if members or rows
 * changed outside it. The changes counter is bumped on each visible change. restoreRows returns
 * the group to its order before the test, or out of blind mode, unless the listener has reordered
 * it since.
 */
#include "insertgroup/GroupBlindTest.h"

#include <algorithm>

namespace
{
/** `order` without the members `others` does not hold, in the same order. */
std::vector<int> keptIn (const std::vector<int>& order, const std::vector<int>& others)
{
    // Keeps the members of order that also appear in others, in order's sequence. For example,
    // order {5,2,7} with others {2,5} gives {5,2}.
    std::vector<int> kept;

    for (const auto member : order)
        if (std::find (others.begin(), others.end(), member) != others.end())
            kept.push_back (member);

    return kept;
}
} // namespace

GroupBlindTest::GroupBlindTest (InsertGroup& groupToUse)
    : group (groupToUse)
{
}

std::vector<int> GroupBlindTest::memberOrder() const
{
    std::vector<int> order;

    for (const auto& row : group.rows())
        order.push_back (row.member);

    return order;
}

std::vector<int> GroupBlindTest::presentMembers() const
{
    auto members = memberOrder();
    std::sort (members.begin(), members.end());
    return members;
}

juce::String GroupBlindTest::start (BlindTestKind kind, juce::Random& random, double hostSampleRate)
{
    // The result is empty both on success and when a test is already running.
    if (isRunning())
        return {};

    // Read together with the rows below: a member joining in between ends the test at once.
    const auto membership = group.membershipChanges();
    const auto rows = group.rows();

    if (rows.size() < 2)
        return "A blind test needs at least two Inserts in the group.";

    // This clears what a finished test left behind before the new one is recorded.
    discard();

    testSetting.started = juce::Time::getCurrentTime();
    testSetting.hostSampleRate = hostSampleRate;
    testSetting.loudnessMatched = group.isMatched();

    // Sorting by member makes names, tracks and testMembers share one index per member.
    auto byMember = rows;
    std::sort (byMember.begin(), byMember.end(), [] (const auto& a, const auto& b)
               { return a.member < b.member; });

    juce::StringArray names;
    juce::StringArray letters;

    for (const auto& row : byMember)
    {
        testMembers.push_back (row.member);
        names.add (row.name);
        testSetting.tracks.push_back (BlindTestLog::describeLiveInput (row.name, group.gainOf (row.member)));
    }

    // There is one letter per row. Three rows give A, B and C.
    for (int r = 0; r < (int) rows.size(); ++r)
        letters.add (juce::String::charToString ((juce::juce_wchar) ('A' + r)));

    membershipAtStart = membership;
    wasBlind = group.isBlind();
    orderBeforeTest = wasBlind ? memberOrder() : std::vector<int>();
    session = std::make_unique<BlindTestSession> (kind, names, letters);

    // The playing row keeps its place through going blind, as through every round.
    const auto playingRow = group.rowOf (group.playingMember());

    if (! wasBlind)
        group.setBlind (true, random);

    group.shuffle (random);
    const auto shuffled = memberOrder();

    if (playingRow >= 0 && playingRow < (int) shuffled.size())
        group.select (shuffled[(size_t) playingRow]);

    // If the group changed since the snapshot, the rows are put back and nothing of the test
    // remains.
    if (! beginRoundInRows())
    {
        restoreRows();
        discard();
        return "The group changed while the test started; try again.";
    }

    testPhase = Phase::running;
    reason.clear();
    ++changes;
    return {};
}

bool GroupBlindTest::beginRoundInRows()
{
    std::vector<int> order;
    const auto rows = memberOrder();

    for (const auto member : rows)
    {
        const auto found = std::find (testMembers.begin(), testMembers.end(), member);
        // Each row's member becomes its track index, or -1 when it was not in the test. For
        // example, testMembers {2,5,7} with rows {7,2,5} give {2,0,1}.
        order.push_back (found == testMembers.end() ? -1 : (int) std::distance (testMembers.begin(), found));
    }

    if (group.membershipChanges() != membershipAtStart || ! session->beginRound (std::move (order), juce::Time::getCurrentTime(), group.isMatched()))
        return false;

    // The shown order is kept so checkMembers can tell an outside reorder from the test's own
    // shuffles.
    orderOfRound = rows;
    roundStartMs = juce::Time::getMillisecondCounterHiRes();
    return true;
}

bool GroupBlindTest::completeRound()
{
    if (checkMembers().isNotEmpty() || ! isRunning())
        return false;

    // The matching state is recorded before the round closes, so the round closes with the current
    // state.
    noteMatching();

    if (! session->completeRound())
        return false;

    ++changes;
    return true;
}

bool GroupBlindTest::beginRound (juce::Random& random)
{
    if (checkMembers().isNotEmpty() || ! isRunning())
        return false;

    const auto playingRow = group.rowOf (group.playingMember());
    group.shuffle (random);
    const auto shuffled = memberOrder();

    if (playingRow >= 0 && playingRow < (int) shuffled.size())
        group.select (shuffled[(size_t) playingRow]);

    const auto begun = beginRoundInRows();
    // Changes is bumped even when the round could not begin, because the shuffle already moved the
    // rows.
    ++changes;
    return begun;
}

bool GroupBlindTest::rate (int letter, int rating)
{
    if (checkMembers().isNotEmpty() || ! isRunning())
        return false;

    noteMatching();
    const auto done = session->rate (letter, rating, secondsIntoRound());
    // Only actions the session accepted count as a change.
    changes += done ? 1 : 0;
    return done;
}

bool GroupBlindTest::markFavourite (int letter)
{
    if (checkMembers().isNotEmpty() || ! isRunning())
        return false;

    noteMatching();
    const auto done = session->markFavourite (letter, secondsIntoRound());
    changes += done ? 1 : 0;
    return done;
}

bool GroupBlindTest::identify (int letter, int track)
{
    if (checkMembers().isNotEmpty() || ! isRunning())
        return false;

    noteMatching();
    const auto done = session->identify (letter, track, secondsIntoRound());
    changes += done ? 1 : 0;
    return done;
}

bool GroupBlindTest::finish()
{
    if (! isRunning())
        return false;

    noteMatching();

    // A session that cannot finish leaves the test running.
    if (! session->canFinish())
        return false;

    session->finish();
    testPhase = Phase::finished;
    ++changes;
    return true;
}

void GroupBlindTest::abandon()
{
    // A finished test is also abandoned. Its rows are restored unless the listener moved them.
    if (testPhase == Phase::none)
        return;

    restoreRows();
    discard();
    reason.clear();
    ++changes;
}

juce::String GroupBlindTest::checkMembers()
{
    if (! isRunning())
        return {};

    const auto present = presentMembers();
    // Both the membership counter and the sorted members must match, so a leave followed by a join
    // is caught.
    const auto sameMembers = group.membershipChanges() == membershipAtStart && present == testMembers;

    if (sameMembers && memberOrder() == orderOfRound)
        return {};

    if (sameMembers)
        reason = "The rows changed outside the test (a restored project state), so the test ended.";
    else if (keptIn (testMembers, present).size() < testMembers.size())
        reason = "An Insert left the group during the test, so the test ended.";
    else
        reason = "An Insert joined the group during the test, so the test ended.";

    // Rounds answered before the change compared the same Inserts throughout; they stand.
    if (session->canFinish())
    {
        session->finish();
        testPhase = Phase::finished;
    }
    else
    {
        // Here the rows are restored even if they were moved, since no result keeps the test's
        // order meaningful.
        restoreRows (true);
        discard();
    }

    ++changes;
    // The reason stays set after the test ends. Only start and abandon clear it.
    return reason;
}

void GroupBlindTest::restoreRows (bool evenIfMoved)
{
    const auto present = memberOrder();

    // Rows the listener has shuffled since the test ended are theirs to keep.
    if (! group.isBlind() || (! evenIfMoved && keptIn (present, orderOfRound) != keptIn (orderOfRound, present)))
        return;

    // The row that was playing stays playing after the order changes, as it does through each
    // round.
    const auto playingRow = group.rowOf (group.playingMember());

    if (wasBlind)
    {
        auto order = keptIn (orderBeforeTest, present);

        // A member that joined since goes after the others, as joining puts it.
        for (const auto member : present)
            if (std::find (order.begin(), order.end(), member) == order.end())
                order.push_back (member);

        group.setBlindOrder (order);
    }
    else
    {
        juce::Random unused;
        group.setBlind (false, unused);
    }

    const auto restored = memberOrder();

    if (playingRow >= 0 && playingRow < (int) restored.size())
        group.select (restored[(size_t) playingRow]);
}

void GroupBlindTest::discard()
{
    // This leaves reason, changes and the start snapshot untouched.
    session.reset();
    testSetting = {};
    testMembers.clear();
    orderBeforeTest.clear();
    orderOfRound.clear();
    testPhase = Phase::none;
}

double GroupBlindTest::secondsIntoRound() const
{
    // The millisecond counter gives elapsed seconds since beginRoundInRows.
    return (juce::Time::getMillisecondCounterHiRes() - roundStartMs) / 1000.0;
}

void GroupBlindTest::noteMatching()
{
    // Outside a running test there is no session to note into.
    if (isRunning())
        session->noteMatching (group.isMatched(), secondsIntoRound());
}
