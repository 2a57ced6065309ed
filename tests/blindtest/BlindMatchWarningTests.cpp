#include "../editor/EditorWindow.h"
#include "../editor/FakeDesktop.h"
#include "../editor/PanelTestSupport.h"

#include "blindstate/LoudnessSpread.h"
#include "editor/MainMenu.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/LoadWaiting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// Before a blind comparison of tracks that differ in loudness unmatched, the window warns and
// offers to match them; in blind mode the waveforms stay hidden unless asked for again, and
// then a line says what they may give away.

namespace
{
/** Three real files; `spreadDb` apart in level from the first to the last. */
void loadThreeTracks (EditorWindow& window, const TemporaryFolder& folder, float spreadDb)
{
    juce::Array<juce::File> files;

    for (int i = 0; i < 3; ++i)
    {
        const auto file = folder.file ("take" + juce::String (i + 1) + ".wav");
        const auto amplitude = 0.5f * juce::Decibels::decibelsToGain (-spreadDb * (float) i / 2.0f);
        ASSERT_TRUE (writeWavFile (file, makeNoise (2, 48000 * 2, amplitude, i + 1), 48000.0, 24));
        files.add (file);
    }

    window.editor().loadFilesIntoEmptyRows (files);
    ASSERT_TRUE (waitForLoads (window.processor()));
    ASSERT_EQ (window.processor().getNumLoadedTracks(), 3);
}

bool pumpUntil (const std::function<bool()>& condition)
{
    return FakeDesktop::pumpUntil (condition);
}

/** Runs a main menu item's own action, as choosing it does. */
void chooseMenuItem (QuenlarAudioProcessorEditor& editor, const juce::String& text)
{
    auto menu = buildMainMenuFor (editor);

    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
    {
        if (items.getItem().text == text && items.getItem().action)
        {
            items.getItem().action();
            return;
        }
    }

    ADD_FAILURE() << "no menu item " << text;
}
} // namespace

//==============================================================================
TEST (BlindMatchWarning, ATestOfTracksThatDifferInLoudnessAsksFirst)
{
    struct Case
    {
        const char* name;
        float spreadDb;
        const char* answer; // "match", "go on", "cancel"; null: no question is asked
        bool startsMatched;
    };

    const Case cases[] = {
        {"match-first", 11.0f, "match", true},
        {"go-on", 11.0f, "go on", false},
        {"cancel", 11.0f, "cancel", false},
        {"within-half-an-lu", 0.3f, nullptr, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorWindow window;
        const TemporaryFolder folder;
        loadThreeTracks (window, folder, c.spreadDb);
        auto& editor = window.editor();
        auto& panel = editor.blindTestPanel;
        editor.openBlindTest();
        ASSERT_TRUE (panel.isVisible());

        clickButton (panel.preferenceButton);

        if (c.answer == nullptr)
        {
            EXPECT_FALSE (panel.matchWarning.isVisible());
            EXPECT_TRUE (panel.isTestRunning());
            continue;
        }

        // Asked, nothing has started yet; the question names no track.
        ASSERT_TRUE (panel.matchWarning.isVisible());
        EXPECT_FALSE (panel.isTestRunning());
        EXPECT_TRUE (panel.matchWarning.text.contains ("differ by up to 11.0 LU")) << panel.matchWarning.text;

        EXPECT_FALSE (panel.matchWarning.text.contains ("take")) << panel.matchWarning.text;

        if (juce::String (c.name) == "match-first")
            window.snapshot ("blind-test-match-warning");

        const juce::String answer (c.answer);

        if (answer == "match")
            clickButton (panel.matchWarning.matchFirstButton);
        else if (answer == "go on")
            clickButton (panel.matchWarning.goOnButton);
        else
            panel.matchWarning.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

        EXPECT_FALSE (panel.matchWarning.isVisible());

        if (answer == "cancel")
        {
            pumpMessages (50);
            EXPECT_FALSE (panel.isTestRunning());
            EXPECT_FALSE (window.processor().matchApplied());
            continue;
        }

        ASSERT_TRUE (pumpUntil ([&] { return panel.isTestRunning(); }));
        EXPECT_EQ (window.processor().matchApplied(), c.startsMatched);
        EXPECT_EQ (window.processor().getBlindState().getTestSetting().loudnessMatched, c.startsMatched);
    }
}

TEST (BlindMatchWarning, GoingBlindAsksFirstAndHidesTheWaveforms)
{
    EditorWindow window;
    const TemporaryFolder folder;
    loadThreeTracks (window, folder, 6.0f);
    auto& editor = window.editor();
    auto& processor = window.processor();
    processor.setWaveformsHidden (false);
    EXPECT_NEAR (LoudnessSpread::unmatchedSpread (processor), 6.0, 0.2);

    // Escape leaves everything as it was.
    clickButton (editor.blindButton);
    ASSERT_TRUE (editor.blindWarning.isVisible());
    EXPECT_FALSE (processor.blindMode());
    editor.blindWarning.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (editor.blindWarning.isVisible());
    EXPECT_FALSE (processor.blindMode());

    // Matching first: blind mode comes once the match sounds.
    clickButton (editor.blindButton);
    ASSERT_TRUE (editor.blindWarning.isVisible());
    clickButton (editor.blindWarning.matchFirstButton);
    ASSERT_TRUE (pumpUntil ([&] { return processor.blindMode(); }));
    EXPECT_TRUE (processor.matchApplied());
    EXPECT_EQ (LoudnessSpread::unmatchedSpread (processor), 0.0) << "matched, nothing to warn of";

    // Going blind hid the waveforms the listener had shown; no line is needed.
    EXPECT_TRUE (processor.hideWaveforms());
    window.tick();
    EXPECT_TRUE (editor.waveformWarning().isEmpty());

    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE (window.lane (row).hideWaveform) << row;

    // Asked for again, they show, and a line says what they may give away.
    chooseMenuItem (editor, "Hide Waveforms");
    window.tick();
    EXPECT_FALSE (window.lane (0).hideWaveform);
    EXPECT_TRUE (editor.waveformWarning().contains ("give away")) << editor.waveformWarning();
    const auto image = window.snapshot ("blind-waveforms-shown");
    const auto lastRow = window.lane (2).getBounds();
    const juce::Rectangle<int> line (editor.waveformX, lastRow.getBottom() + editor.scaled (22), editor.waveformWidth, editor.scaled (58));
    EXPECT_TRUE (hasInk (image, line, (*currentPalette)[Palette::background]));

    // Leaving blind mode and coming back hides them again.
    clickButton (editor.blindButton);
    ASSERT_FALSE (processor.blindMode());
    clickButton (editor.blindButton);
    ASSERT_TRUE (processor.blindMode()) << "matched: no question this time";
    EXPECT_TRUE (processor.hideWaveforms());
}

TEST (BlindMatchWarning, GoingBlindUnmatchedWhenTheListenerSaysSo)
{
    EditorWindow window;
    const TemporaryFolder folder;
    loadThreeTracks (window, folder, 3.0f);
    auto& editor = window.editor();

    clickButton (editor.blindButton);
    ASSERT_TRUE (editor.blindWarning.isVisible());
    clickButton (editor.blindWarning.goOnButton);

    EXPECT_TRUE (window.processor().blindMode());
    EXPECT_FALSE (window.processor().matchApplied());
    EXPECT_FALSE (editor.blindWarning.isVisible());
}
