/*
 * Answers the blind test panel from the test kept by whichever group the Insert is in now. Each
 * step that changes the test goes through own, which records the resulting change count and group
 * as already seen by this window. takeOutsideChange compares against those to spot changes made
 * elsewhere. It also warns when the measured loudnesses of the group's rows spread too far, and
 * makes the group's match at once on request.
 */
#include "insertwindow/GroupTestSubject.h"

#include "blindtest/SpreadWarning.h"
#include "insertgroup/InsertGroups.h"

#include <algorithm>

GroupTestSubject::GroupTestSubject (QuenlarInsertProcessor& insertToUse)
    : insert (insertToUse)
{
}

GroupBlindTest& GroupTestSubject::groupTest() const
{
    // Looked up on every call from the current group number, so the window follows its Insert when
    // it moves to another group.
    return InsertGroups::blindTestOf (insert.groupNumber());
}

bool GroupTestSubject::takeOutsideChange()
{
    // A change counts as outside when the test's change count moved or the Insert switched groups
    // since the last look. Both are then recorded, so each outside change is reported only once.
    const auto changed = groupTest().changeCount() != seenChanges || insert.groupNumber() != seenGroup;
    seenChanges = groupTest().changeCount();
    seenGroup = insert.groupNumber();
    return changed;
}

const BlindTestSession* GroupTestSubject::test() const
{
    return groupTest().test();
}

bool GroupTestSubject::isTestRunning() const
{
    return groupTest().isRunning();
}

juce::String GroupTestSubject::startTest (BlindTestKind kind, juce::Random& random)
{
    return own ([&] (GroupBlindTest& t)
                { return t.start (kind, random, insert.getSampleRate()); });
}

bool GroupTestSubject::completeRound()
{
    return own ([] (GroupBlindTest& t)
                { return t.completeRound(); });
}

bool GroupTestSubject::beginRound (juce::Random& random)
{
    return own ([&] (GroupBlindTest& t)
                { return t.beginRound (random); });
}

bool GroupTestSubject::rate (int letter, int rating)
{
    return own ([&] (GroupBlindTest& t)
                { return t.rate (letter, rating); });
}

bool GroupTestSubject::markFavourite (int letter)
{
    return own ([&] (GroupBlindTest& t)
                { return t.markFavourite (letter); });
}

bool GroupTestSubject::identify (int letter, int track)
{
    return own ([&] (GroupBlindTest& t)
                { return t.identify (letter, track); });
}

bool GroupTestSubject::finishTest()
{
    return own ([] (GroupBlindTest& t)
                { return t.finish(); });
}

void GroupTestSubject::abandonTest()
{
    // abandon returns nothing; the true only gives own a result to pass back.
    own ([] (GroupBlindTest& t)
         {
             t.abandon();
             return true; });
}

BlindTestLog::Setting GroupTestSubject::settingForLog()
{
    return groupTest().setting();
}

juce::String GroupTestSubject::loudnessWarning() const
{
    auto& group = insert.group();

    if (group.isMatched())
        return {};

    std::vector<double> measured;

    // Rows whose loudness is still at the unmeasurable value are left out, so an Insert that has
    // heard nothing above the gate does not widen the spread.
    for (const auto& row : group.rows())
        if (row.loudness > LiveLoudness::unmeasurable)
            measured.push_back (row.loudness);

    if (measured.size() < 2)
        return {};

    const auto [quietest, loudest] = std::minmax_element (measured.begin(), measured.end());
    // Example: rows at -14.2 and -16.0 LUFS give a spread of 1.8 LU, which is warned of only if it
    // exceeds SpreadWarning::largestUnwarned.
    const auto spread = *loudest - *quietest;
    return spread > SpreadWarning::largestUnwarned ? SpreadWarning::describe (spread) : juce::String();
}

void GroupTestSubject::matchFirst (std::function<void()> then, std::function<void (const juce::String&)> gaveUp)
{
    // The group's match is made at once from what has played; nothing to wait for.
    if (insert.group().matchLoudness())
    {
        if (then)
            then();
    }
    else if (gaveUp)
    {
        gaveUp ("at least two Inserts need a measured loudness.");
    }
}
