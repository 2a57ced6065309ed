#include "EditorWindow.h"

#include "engine/AnalysisWorker.h"
#include "export/BlindExport.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int loadedTracks = 3;

/** Three tracks of different loudness in rows A to C, measured and matched by a press of
    Match LUFS, as a user does it. */
void matchThreeTracks (EditorWindow& window)
{
    auto& editor = window.editor();
    auto& processor = window.processor();
    editor.setTrackCount (loadedTracks);

    for (int slot = 0; slot < loadedTracks; ++slot)
        fillSlot (processor, slot, makeNoise (2, 48000, 0.6f / (float) (slot + 1), slot + 1),
                  "take" + juce::String (slot) + ".wav");

    editor.matchClicked();
    ASSERT_NE (ProcessorTestAccess::analysisWorker (processor), nullptr);
    ASSERT_TRUE (ProcessorTestAccess::analysisWorker (processor)->waitForThreadToExit (120000));
    ASSERT_EQ (processor.analysisStatus(), AnalysisStatus::finished);
    window.tick();
    ASSERT_TRUE (editor.matchButton.getToggleState());
}

/** The gain the audio thread plays a slot with: one real block of the slot alone, past the
    start's fade-in, divided by the track's own samples. */
float audibleGain (QuenlarAudioProcessor& processor, int slot)
{
    const auto& source = ProcessorTestAccess::slot (processor, slot).playAudio;
    processor.setTargetSlot (slot);
    ProcessorTestAccess::setCurrentSlot (processor, slot);
    playSteadilyFrom (processor, 0);

    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    ProcessorTestAccess::setPlaying (processor, false);

    // The loudest sample of the block gives the most precise ratio.
    int k = 0;

    for (int i = 1; i < block.getNumSamples(); ++i)
        if (std::abs (source.getSample (0, i)) > std::abs (source.getSample (0, k)))
            k = i;

    return block.getSample (0, k) / source.getSample (0, k);
}

void expectNearRelative (float actual, double expected, const juce::String& what)
{
    EXPECT_NEAR (actual, expected, 1.0e-5 * std::abs (expected)) << what;
}

/** The one rule: what the window shows, what the audio thread plays and what an export
    writes describe the same state. Match shown on means every track plays and exports at its
    matched gain; Match shown off means every track plays and exports unchanged. */
void expectOneState (EditorWindow& window, const juce::String& event)
{
    auto& editor = window.editor();
    auto& processor = window.processor();
    window.tick();

    const auto shownMatched = editor.matchButton.getToggleState() && ! editor.matchButton.forceOff;

    for (int row = 0; row < (int) editor.lanes.size(); ++row)
    {
        const auto slot = editor.slotForRow (row);

        if (! ProcessorTestAccess::slot (processor, slot).loaded)
            continue;

        const auto what = event + ", row " + juce::String (row);
        const auto played = audibleGain (processor, slot);
        const auto exported = BlindExport::exportGain (processor, slot);

        if (shownMatched)
        {
            const auto matched = std::pow (10.0, processor.getMeasurements (slot).matchGainDb / 20.0);
            expectNearRelative (played, matched * processor.outputGain(), what + ": played");
            expectNearRelative (exported, matched * processor.matchMakeupGain(), what + ": exported");
            EXPECT_EQ (window.lane (row).loudness, -120.0) << what;
        }
        else
        {
            EXPECT_EQ (played, 1.0f) << what;
            EXPECT_EQ (exported, 1.0f) << what;
            EXPECT_EQ (window.lane (row).loudness, processor.getMeasurements (slot).loudness) << what;
        }
    }
}

struct Event
{
    const char* name;
    std::function<void (EditorWindow&)> happen;
    bool matchShownAfter;
};
} // namespace

TEST (MatchState, WindowAudioAndExportAgreeAfterEveryEvent)
{
    const Event events[]{
        {"remove a track", [] (EditorWindow& w)
         { w.editor().removeTrackOfRow (1); },
         true},
        {"remove all but one track", [] (EditorWindow& w)
         {
             w.editor().removeTrackOfRow (1);
             w.editor().removeTrackOfRow (2);
         },
         false},
        {"lower the track count", [] (EditorWindow& w)
         { w.editor().setTrackCount (2); },
         true},
        {"add a row", [] (EditorWindow& w)
         { w.editor().addTrackClicked(); },
         true},
        {"raise the track count", [] (EditorWindow& w)
         { w.editor().setTrackCount (6); },
         true},
        {"host rate change", [] (EditorWindow& w)
         { w.processor().prepareToPlay (96000.0, 512); },
         false},
        {"Reset", [] (EditorWindow& w)
         { w.editor().resetEverything(); },
         false},
    };

    for (const auto& event : events)
    {
        EditorWindow window;
        matchThreeTracks (window);
        expectOneState (window, juce::String ("before ") + event.name);

        event.happen (window);

        window.tick();
        EXPECT_EQ (window.editor().matchButton.getToggleState(), event.matchShownAfter) << event.name;
        expectOneState (window, event.name);
    }
}

TEST (MatchState, AddingRowsKeepsTheTypedOutputLevel)
{
    EditorWindow window;
    matchThreeTracks (window);
    auto& processor = window.processor();
    const auto typed = processor.matchedLoudness() - 3.0;
    processor.setOutputLevel (typed);
    ASSERT_NEAR (window.editor().displayedLevel(), typed, 1.0e-4);
    const auto lowered = processor.outputGain();

    window.editor().addTrackClicked();
    window.editor().setTrackCount (5);

    EXPECT_TRUE (processor.matchApplied());
    EXPECT_EQ (processor.outputGain(), lowered);
    EXPECT_NEAR (window.editor().displayedLevel(), typed, 1.0e-4);
    expectOneState (window, "rows added after typing a level");
}
