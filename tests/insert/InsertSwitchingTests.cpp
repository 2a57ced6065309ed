// Several Inserts in one test process, driven through the shared code as a host drives them.
#include "InsertRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{
constexpr int length = 48000;

/** After the first member's fade in: who plays passes its input sample for sample, every
    other member is silent. */
void expectOnlyPlaying (const std::vector<juce::AudioBuffer<float>>& inputs,
                        const std::vector<juce::AudioBuffer<float>>& outputs, size_t playing, int from)
{
    for (size_t i = 0; i < inputs.size(); ++i)
        for (int c = 0; c < 2; ++c)
            for (int s = from; s < length; ++s)
                ASSERT_EQ (outputs[i].getSample (c, s), i == playing ? inputs[i].getSample (c, s) : 0.0f)
                    << "insert " << i << " channel " << c << " sample " << s;
}
} // namespace

TEST (InsertSwitching, TheFirstMemberPlaysAndTheOthersAreSilent)
{
    InsertRig rig (3, 1, {512});
    const std::vector<juce::AudioBuffer<float>> inputs{stereoSine (440.0, -6.0, length), stereoSine (1000.0, -12.0, length),
                                                       steppedNoise ({-20.0}, length, 3)};

    EXPECT_EQ (rig.group().numMembers(), 3);
    expectOnlyPlaying (inputs, rig.run (inputs), 0, 0);
}

TEST (InsertSwitching, SelectingAMemberPassesExactlyItsInput)
{
    for (size_t chosen = 0; chosen < 3; ++chosen)
    {
        SCOPED_TRACE ("chosen insert " + std::to_string (chosen));
        InsertRig rig (3, 1, {256});
        const std::vector<juce::AudioBuffer<float>> inputs{stereoSine (440.0, -6.0, length), stereoSine (1000.0, -12.0, length),
                                                           steppedNoise ({-20.0}, length, 3)};

        rig.group().select (rig.member ((int) chosen));
        // The switch begins within two blocks and lasts 8 ms.
        expectOnlyPlaying (inputs, rig.run (inputs), chosen, 3 * 256 + 384);
    }
}

TEST (InsertSwitching, TwoInsertsOnTheSameSignalSumToItAcrossEverySwitch)
{
    struct Case
    {
        int firstBlock, secondBlock;
    };

    // Cues close together put a switch inside the fade of the one before.
    const std::vector<int> cues{5000, 12000, 12100, 20000, 30001, 30500, 41000};

    for (const auto& c : {Case{64, 64}, Case{1000, 1000}, Case{64, 1000}, Case{1000, 64}, Case{37, 480}})
    {
        SCOPED_TRACE ("blocks " + std::to_string (c.firstBlock) + " and " + std::to_string (c.secondBlock));
        InsertRig rig (2, 2, {c.firstBlock, c.secondBlock});
        const auto signal = steppedNoise ({-3.0, -10.0}, length / 2, 11);
        int switches = 0;

        const auto outputs = rig.run ({signal, signal}, cues,
                                      [&] (int cue)
                                      {
                                          rig.group().select (rig.member ((cue + 1) % 2));
                                          ++switches;
                                      });

        ASSERT_EQ (switches, (int) cues.size());

        float largestError = 0.0f;
        int firstSilentInFirst = -1;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int s = 0; s < length; ++s)
            {
                const auto sum = outputs[0].getSample (ch, s) + outputs[1].getSample (ch, s);
                largestError = std::max (largestError, std::abs (sum - signal.getSample (ch, s)));

                if (ch == 0 && firstSilentInFirst < 0 && juce::exactlyEqual (outputs[0].getSample (0, s), 0.0f))
                    firstSilentInFirst = s;
            }
        }

        // One rounding of the gain and one of the sum.
        EXPECT_LT (largestError, 2.0e-7f);

        // The switches did happen: the first Insert went silent after the first cue, and the
        // second plays at the end (an odd number of switches).
        EXPECT_GT (firstSilentInFirst, cues.front());
        EXPECT_EQ (outputs[0].getSample (0, length - 1), 0.0f);
        EXPECT_EQ (outputs[1].getSample (0, length - 1), signal.getSample (0, length - 1));
    }
}

TEST (InsertSwitching, AnInsertTheHostStoppedCallingCatchesUpWithTheGroup)
{
    // A host runs both Inserts once per cycle, in a fixed order, but leaves one out for
    // twenty cycles (a suspended track). Back, it must fade at the same samples as the other:
    // across the switches after its return the two still sum to their common input.
    struct Case
    {
        int skipped;
        bool skippedRunsFirst;
    };

    constexpr int block = 512, cycles = 90, gapStart = 20, gapEnd = 40;
    const std::vector<int> switchCycles{50, 52, 70};

    for (const auto& c : {Case{1, false}, Case{1, true}, Case{0, false}, Case{0, true}})
    {
        SCOPED_TRACE ("insert " + std::to_string (c.skipped) + (c.skippedRunsFirst ? " runs first" : " runs last"));
        InsertRig rig (2, 2, {block});
        const auto signal = steppedNoise ({-3.0, -10.0}, cycles * block / 2, 17);
        std::vector<juce::AudioBuffer<float>> outputs{signal, signal};
        const auto other = 1 - c.skipped;
        const std::array<int, 2> order{c.skippedRunsFirst ? c.skipped : other, c.skippedRunsFirst ? other : c.skipped};
        juce::MidiBuffer midi;
        int selected = 0;

        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            if (std::find (switchCycles.begin(), switchCycles.end(), cycle) != switchCycles.end())
                rig.group().select (rig.member (selected = 1 - selected));

            for (const auto insert : order)
            {
                if (insert == c.skipped && cycle >= gapStart && cycle < gapEnd)
                    continue;

                juce::AudioBuffer<float> view (outputs[(size_t) insert].getArrayOfWritePointers(), 2, cycle * block, block);
                rig.inserts[(size_t) insert]->processBlock (view, midi);
            }
        }

        float largestError = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int s = gapEnd * block; s < cycles * block; ++s)
                largestError = std::max (largestError, std::abs (outputs[0].getSample (ch, s) + outputs[1].getSample (ch, s) - signal.getSample (ch, s)));

        EXPECT_LT (largestError, 2.0e-7f);

        // The switches did happen: the second Insert plays at the end (an odd number of them).
        EXPECT_EQ (outputs[0].getSample (0, cycles * block - 1), 0.0f);
        EXPECT_EQ (outputs[1].getSample (0, cycles * block - 1), signal.getSample (0, cycles * block - 1));
    }
}

TEST (InsertSwitching, TheFadeIsLinearOverEightMilliseconds)
{
    InsertRig rig (2, 2, {128});
    const auto ones = []
    { juce::AudioBuffer<float> b (2, length); b.clear(); for (int c = 0; c < 2; ++c) juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, length); return b; }();
    const auto outputs = rig.run ({ones, ones}, {1000}, [&] (int)
                                  { rig.group().select (rig.member (1)); });

    int start = -1;

    for (int s = 0; s < length && start < 0; ++s)
        if (outputs[1].getSample (0, s) > 0.0f)
            start = s - 1;

    ASSERT_GT (start, 1000);

    for (int k = 0; k <= 384; ++k)
        ASSERT_NEAR (outputs[1].getSample (0, start + k), (float) k / 384.0f, 1.0e-6f) << k;

    EXPECT_EQ (outputs[1].getSample (1, start + 384), 1.0f);
    EXPECT_EQ (outputs[0].getSample (1, start + 384), 0.0f);
}

TEST (InsertSwitching, GroupsDoNotHearEachOther)
{
    InsertRig first (2, 1, {256});
    InsertRig second (2, 3, {256});
    const auto signal = stereoSine (300.0, -6.0, length);

    first.group().select (first.member (1));
    const auto secondOutputs = second.run ({signal, signal});

    // Group D's first member still plays, although group B switched.
    EXPECT_EQ (second.group().playingMember(), second.member (0));
    EXPECT_EQ (secondOutputs[0].getSample (0, length - 1), signal.getSample (0, length - 1));
    EXPECT_EQ (secondOutputs[1].getSample (0, length - 1), 0.0f);
}

TEST (InsertSwitching, WhenThePlayingInsertGoesAnotherTakesOver)
{
    InsertRig rig (2, 1, {256});
    auto& group = rig.group();
    const auto survivor = rig.member (1);
    rig.inserts.erase (rig.inserts.begin());
    rig.blockSizes = {256};

    EXPECT_EQ (group.numMembers(), 1);
    EXPECT_EQ (group.playingMember(), survivor);
}
