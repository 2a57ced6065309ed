// Blind rows and the session state of Inserts.
#include "InsertRig.h"

#include "insertgroup/InsertGroups.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Gives Insert i the host track name "Track i+1", so every row carries a name of its own.
void nameTracks (InsertRig& rig)
{
    for (int i = 0; i < (int) rig.inserts.size(); ++i)
        rig.nameTrack (i, "Track " + juce::String (i + 1));
}
} // namespace

TEST (InsertBlind, RowsAreNamedAfterTheHostsTracksOrNumbered)
{
    // The second argument, 0 here, is the group the Inserts join; only Insert 1 gets a host track
    // name below.
    InsertRig rig (2, 0, {512});
    rig.nameTrack (1, "Bus 2");

    const auto rows = rig.group().rows();
    ASSERT_EQ (rows.size(), 2u);
    // An Insert with no host track name is shown as "Insert" with its member number counted from
    // one, so member 0 reads "Insert 1".
    EXPECT_EQ (rows[0].name, "Insert " + juce::String (rig.member (0) + 1));
    EXPECT_EQ (rows[1].name, "Bus 2");
}

TEST (InsertBlind, EachRowPlaysTheInsertItIsMappedTo)
{
    InsertRig rig (4, 0, {256});
    nameTracks (rig);
    // A seeded Random makes the blind order the same on every run.
    juce::Random random (20);
    rig.group().setBlind (true, random);

    const auto rows = rig.group().rows();
    ASSERT_EQ (rows.size(), 4u);
    std::set<int> members;

    for (const auto& row : rows)
        members.insert (row.member);

    // Four rows and four distinct members means no member shows on two rows.
    EXPECT_EQ (members.size(), 4u) << "the blind order is a permutation of the members";

    std::vector<juce::AudioBuffer<float>> inputs;

    // Sines at 200, 400, 600 and 800 Hz make each input's samples differ, so the sample heard
    // tells which Insert it came from.
    for (int i = 0; i < 4; ++i)
        inputs.push_back (stereoSine (200.0 * (i + 1), -6.0, 24000));

    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE ("row " + std::to_string (row));
        rig.group().selectRow (row);
        const auto outputs = rig.run (inputs);

        // The Insert whose member the row shows is the only one heard at the end.
        for (int i = 0; i < 4; ++i)
        {
            // Only the last sample of the left channel is compared, well away from the start of
            // the run.
            const auto heard = outputs[(size_t) i].getSample (0, 23999);
            // Exact equality: the Insert under the selected row passes its input unchanged, and
            // every other Insert outputs exact silence.
            EXPECT_EQ (heard, rig.member (i) == rows[(size_t) row].member ? inputs[(size_t) i].getSample (0, 23999) : 0.0f);
        }
    }
}

TEST (InsertBlind, ShufflingDrawsOrdersAndUnblindingRestoresTheMemberOrder)
{
    InsertRig rig (5, 0, {256});
    juce::Random random (3);
    auto& group = rig.group();
    group.setBlind (true, random);

    std::set<std::vector<int>> orders;

    // Five members have 120 orders, so twenty seeded shuffles are expected to give more than five
    // distinct ones.
    for (int i = 0; i < 20; ++i)
    {
        group.shuffle (random);
        std::vector<int> order;

        for (const auto& row : group.rows())
            order.push_back (row.member);

        orders.insert (order);
    }

    EXPECT_GT (orders.size(), 5u);

    group.setBlind (false, random);
    std::vector<int> plain;

    for (const auto& row : group.rows())
        plain.push_back (row.member);

    // Unblinding puts the rows back in ascending member order.
    EXPECT_TRUE (std::is_sorted (plain.begin(), plain.end()));
}

TEST (InsertState, RoundTripsGroupSelectionGainAndBlindRow)
{
    InsertRig rig (3, 2, {256});
    juce::Random random (9);
    auto& group = rig.group();
    group.select (rig.member (2));
    group.setGainDb (rig.member (2), -4.5);
    group.setBlind (true, random);
    // The row is read after blinding, since the blind row is what the state records.
    const auto row = group.rowOf (rig.member (2));

    juce::MemoryBlock saved;
    // The state comes from Insert 2, which is both the selected member and the one with the gain.
    rig.inserts[2]->getStateInformation (saved);
    const auto state = InsertSessionState::decode (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (state.group, 2);
    EXPECT_TRUE (state.playing);
    EXPECT_DOUBLE_EQ (state.gainDb, -4.5);
    EXPECT_TRUE (state.blind);
    EXPECT_EQ (state.blindRow, row);

    // A new Insert that takes the state joins group C, plays at once and has the gain.
    QuenlarInsertProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.groupNumber(), 2);
    // A state saved as playing makes the restored Insert the group's playing member.
    EXPECT_EQ (group.playingMember(), restored.memberNumber());
    EXPECT_DOUBLE_EQ (group.gainDbOf (restored.memberNumber()), -4.5);
    EXPECT_EQ (group.rowOf (restored.memberNumber()), row);
}

TEST (InsertState, DamagedStatesGiveTheDefaults)
{
    // Empty, non-XML, unterminated, wrong element, unknown version, missing version, embedded NUL,
    // non-ASCII, markup inside, a huge number, a duplicate attribute and attributes run together
    // must all fall back to defaults.
    const std::vector<std::string> damaged{
        "",
        "not xml at all",
        "<QuenlarInsert version=\"1\" group=\"2\"",
        "<SomethingElse version=\"1\" group=\"2\" playing=\"1\"/>",
        "<QuenlarInsert version=\"99\" group=\"2\" playing=\"1\"/>",
        "<QuenlarInsert group=\"2\" playing=\"1\"/>",
        std::string ("<QuenlarInsert version=\"1\"\0 group=\"2\"/>", 40),
        // Bytes that are not ASCII, in a state that is otherwise whole, and malformed UTF-8
        // that once made the XML reader read past the end of the text.
        "<QuenlarInsert version=\"1\" group=\"2\xc3\" playing=\"1\"/>",
        "<Quan\xbe\xbe\xbe\xbe\xbe\xff\xbe\xbe\x85on=\xff\xff\xff\xff=nD\"=ow\xf6/>",
        // Markup inside the element, on which the framework's XML reader ran for seconds.
        "<QuenlarInsert version=\"1\" group=\"2\" p<QuenlarInsert ve<?x>rsion=\"1\"/>",
        // A number far too long to be one of ours, which overflowed the framework's reader.
        "<QuenlarInsert version=\"1\" group=\"2\" gainDb=\"-0" + std::string (300, '6') + "e" + std::string (40, '6') + "\"/>",
        "<QuenlarInsert version=\"1\" group=\"2\" group=\"3\"/>",
        "<QuenlarInsert version=\"1\"group=\"2\"/>",
    };

    for (const auto& bytes : damaged)
    {
        SCOPED_TRACE (bytes);
        const auto state = InsertSessionState::decode (bytes.data(), (int) bytes.size());
        EXPECT_EQ (state.group, 0);
        EXPECT_FALSE (state.playing);
        EXPECT_EQ (state.gainDb, 0.0);
        EXPECT_FALSE (state.blind);

        QuenlarInsertProcessor insert;
        // Group 3 is chosen first, so a group of 0 afterwards shows the damaged state reset the
        // Insert instead of leaving it as it was.
        insert.chooseGroup (3);
        insert.setStateInformation (bytes.data(), (int) bytes.size());
        EXPECT_EQ (insert.groupNumber(), 0);
    }

    // Null data with a nonzero size still gives the defaults.
    EXPECT_EQ (InsertSessionState::decode (nullptr, 10).group, 0);
}

TEST (InsertState, ValuesOutOfRangeAreHeldToIt)
{
    const std::string text = "<QuenlarInsert version=\"1\" group=\"17\" gainDb=\"nan\" blindRow=\"40\" blind=\"1\"/>";
    const auto state = InsertSessionState::decode (text.data(), (int) text.size());
    // Group 17 is held to the last group, NaN gain becomes 0 dB, and row 40 is held to the last
    // possible row.
    EXPECT_EQ (state.group, InsertGroups::numGroups - 1);
    EXPECT_EQ (state.gainDb, 0.0);
    EXPECT_EQ (state.blindRow, InsertGroup::maxMembers - 1);

    const std::string loud = "<QuenlarInsert version=\"1\" gainDb=\"400\"/>";
    // 400 dB is held to 24 dB.
    EXPECT_EQ (InsertSessionState::decode (loud.data(), (int) loud.size()).gainDb, 24.0);
}
