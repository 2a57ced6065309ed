/*
 * Covers the editor's periodic refresh and its input handling: rows, toggles, transport, overlays,
 * the timer rate, the status box hold, hover help, the update notice, and the playhead's position,
 * seeking and hit testing. Tests change the processor through its public calls or through
 * ProcessorTestAccess. They then call window.tick() to run refreshes, and read editor members,
 * snapshots or processor state. Most editor fields follow the processor only after a tick, so the
 * order is set, tick, check. The playhead's x is read straight from the processor and changes
 * without a tick. Clicks and drags go through the window, so the overlay's hit testing decides
 * whether a press seeks or reaches the row or control below.
 */
#include "EditorWindow.h"

#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The exact help strings the hover view must show; any wording change in the editor needs the same
// change here.
const juce::String playHelp = "Play: You can change the playback behavior in the Main Menu.";
const juce::String stopHelp = "Stop: Stops playback. Double-click to go back to the start.";
const juce::String selectionHelp = "Track Selection: Selects which track is played.";
const juce::String emptyTrackHelp = "Track: Click to add an audio file, or drag one into the box.";

// A 440 Hz stereo sine at half amplitude, with its length given in samples at 48 kHz.
void fillTrack (QuenlarAudioProcessor& processor, int slot, int samples, const juce::String& name = "track.wav")
{
    fillSlot (processor, slot, makeSine (2, samples, 48000.0, 440.0, 0.5f), name);
}

// Space with the given modifiers and ' ' as its character.
juce::KeyPress space (juce::ModifierKeys modifiers = {})
{
    return juce::KeyPress (juce::KeyPress::spaceKey, modifiers, ' ');
}
} // namespace

//==============================================================================
TEST (Refresh, TheFirstLoadedTrackIsSelectedWithinOneTick)
{
    EditorWindow window;
    auto& processor = window.processor();
    window.tick();
    // With no track loaded there is no target slot, shown as −1.
    EXPECT_EQ (processor.targetSlot(), -1);

    fillTrack (processor, 1, 4800);
    fillTrack (processor, 2, 4800);
    window.tick();

    // Slot 1 is the first loaded slot, so a single tick makes it both the target and the current
    // slot.
    EXPECT_EQ (processor.targetSlot(), 1);
    EXPECT_EQ (processor.currentSlot(), 1);
    EXPECT_TRUE (window.lane (1).selected);
    EXPECT_FALSE (window.lane (0).selected);
}

TEST (Refresh, RowsShowTheirSlotsThroughTheRowOrder)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    editor.setTrackCount (3);
    fillTrack (processor, 0, 4800, "short.wav");
    fillTrack (processor, 2, 9600, "long.wav");
    ProcessorTestAccess::slot (processor, 0).loudness = -14.2;
    ProcessorTestAccess::setTrackGain (processor, 2, 0.5f);
    ProcessorTestAccess::setOutputGain (processor, 0.8f);
    processor.setWaveformsHidden (false);
    // The row order maps rows to slots: row A shows slot 2, row B slot 1 and row C slot 0.
    ASSERT_TRUE (processor.getBlindState().setRowOrder ({2, 1, 0, 3, 4, 5, 6, 7, 8, 9}));
    window.tick();

    const auto& top = window.lane (0);
    EXPECT_TRUE (top.hasTrack);
    EXPECT_EQ (top.trackName, "long.wav");
    EXPECT_EQ (top.letter, "A");
    EXPECT_EQ (top.waveform, &ProcessorTestAccess::slot (processor, 2).waveform);
    // The waveform is drawn at track gain times output gain: 0.5 × 0.8 = 0.4.
    EXPECT_FLOAT_EQ (top.waveformGain, 0.4f);
    EXPECT_FALSE (top.hideWaveform);
    EXPECT_EQ (top.trackLength, 9600);
    // viewLength is the longest loaded track, 9600, shared by every row, the empty one included.
    EXPECT_EQ (top.viewLength, 9600);

    const auto& bottom = window.lane (2);
    EXPECT_EQ (bottom.trackName, "short.wav");
    EXPECT_EQ (bottom.letter, "C");
    EXPECT_DOUBLE_EQ (bottom.loudness, -14.2);
    EXPECT_EQ (bottom.trackLength, 4800);
    EXPECT_EQ (bottom.viewLength, 9600);
    // Row C shows slot 0, the first loaded slot, so it is the selected row.
    EXPECT_TRUE (bottom.selected);

    EXPECT_FALSE (window.lane (1).hasTrack);
    EXPECT_EQ (window.lane (1).viewLength, 9600);

    // A match in force shows each row's gain where its loudness was.
    // An unmeasured track says it was not matched instead.
    ProcessorTestAccess::setMatchApplied (processor, true);
    ProcessorTestAccess::setTrackGain (processor, 0, 0.5f);
    window.tick();
    EXPECT_DOUBLE_EQ (window.lane (2).loudness, -120.0);
    // With the match applied, row C reads −120 where its loudness was. Its 0.5 gain shows as −6.0
    // dB, since 20·log10(0.5) ≈ −6.02.
    EXPECT_EQ (window.lane (2).gainText, "-6.0 dB");
    EXPECT_TRUE (window.lane (0).gainText.isEmpty());
    EXPECT_TRUE (window.lane (0).notMatched);
}

TEST (Refresh, WithOneTrackTheTogglesAreOffAndTheTransportPairHidden)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTrack (processor, 0, 4800);
    fillTrack (processor, 1, 4800);
    ProcessorTestAccess::setMatchApplied (processor, true);
    window.tick();
    EXPECT_TRUE (editor.previousButton.isVisible());
    // With two tracks, previous and next are shown and the toggles are drawn as usual.
    EXPECT_FALSE (editor.matchButton.forceOff);

    // Remove one track while the match stays flagged: the toggles still draw off.
    {
        const juce::ScopedLock lock (ProcessorTestAccess::audioLock (processor));
        ProcessorTestAccess::slot (processor, 1).clear();
    }

    // Match is flagged again and blind switched on, so the one-track rule is the only thing that
    // can force the toggles off.
    ProcessorTestAccess::setMatchApplied (processor, true);
    processor.setBlindMode (true);
    window.tick();

    EXPECT_FALSE (editor.previousButton.isVisible());
    EXPECT_FALSE (editor.nextButton.isVisible());

    for (auto* button : {&editor.matchButton, &editor.blindButton, &editor.shuffleButton})
        EXPECT_TRUE (button->forceOff);

    // forceOff changes only the drawing: match keeps its toggled state while its box is drawn
    // empty.
    EXPECT_TRUE (editor.matchButton.getToggleState());
    const auto image = window.snapshot ("refresh-one-track-toggles-off");
    EXPECT_EQ (pixelAt (image, editor.matchButton.getBounds().getCentre()), lightPalette[Palette::background]);
    EXPECT_EQ (pixelAt (image, editor.blindButton.getBounds().getCentre()), lightPalette[Palette::background]);
    EXPECT_EQ (pixelAt (image, editor.shuffleButton.getBounds().getCentre()), lightPalette[Palette::background]);
}

TEST (Refresh, ShuffleOffColourFollowsThePaletteAndTheTrackCount)
{
    struct Case
    {
        bool light;
        int tracks;
        juce::Colour offColour;
    };

    // Light: transparent below two tracks, the shuffle fill from two on. Dark: the toggle grey
    // whatever the count.
    const Case cases[] = {{true, 0, juce::Colours::transparentBlack},
                          {true, 1, juce::Colours::transparentBlack},
                          {true, 2, lightPalette[Palette::shuffleFill]},
                          {false, 0, darkPalette[Palette::toggleOff]},
                          {false, 2, darkPalette[Palette::toggleOff]}};

    for (const auto& c : cases)
    {
        EditorWindow window ({c.light, 1.0f});

        for (int slot = 0; slot < c.tracks; ++slot)
            fillTrack (window.processor(), slot, 4800);

        window.tick();
        EXPECT_EQ (window.editor().shuffleButton.offColour, c.offColour) << c.light << " " << c.tracks;
    }
}

TEST (Refresh, PlayButtonFollowsPlaying)
{
    EditorWindow window;
    auto& processor = window.processor();
    fillTrack (processor, 0, 48000);
    processor.startPlayback();
    window.tick();
    EXPECT_TRUE (window.editor().playButton.getToggleState());

    const auto image = window.snapshot ("refresh-playing");
    const auto& play = window.editor().playButton;
    // Three pixels left of the centre lies inside the play triangle.
    EXPECT_EQ (pixelAt (image, play.getBounds().getCentre().translated (-3, 0)), lightPalette[Palette::accent]);

    processor.stopPlayback();
    window.tick();
    EXPECT_FALSE (play.getToggleState());
}

TEST (Refresh, AStillWindowSlowsItsRefreshAndAnythingLiveBringsTheFullRateBack)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTrack (processor, 0, 48000);
    fillTrack (processor, 1, 48000);

    // The refresh's own timer runs, as in a host, so that its rate can be read; the ticks
    // are still the test's.
    editor.startTimer (RefreshPace::activeIntervalMs);
    // Forty pixels beyond the editor's right edge, so the pointer is outside the window.
    const auto pointerAway = juce::Point<int> (editor.getWidth() + 40, 10);
    window.moveMouseTo (pointerAway);

    // One tick short of stillTicksBeforeRest keeps the active interval, and the next tick switches
    // to the resting one.
    window.tick (RefreshPace::stillTicksBeforeRest - 1);
    EXPECT_EQ (editor.getTimerInterval(), RefreshPace::activeIntervalMs) << "a short pause is not rest";
    window.tick();
    EXPECT_EQ (editor.getTimerInterval(), RefreshPace::restingIntervalMs);

    // Rest comes back once whatever was live has ended (a job's status box stays up a few
    // ticks first) and the window has then been still long enough.
    const auto settle = [&]
    {
        // Ticks until the interval is resting again, with a cap of 200 so a refresh that never
        // rests fails instead of looping.
        int ticks = 0;

        while (editor.getTimerInterval() != RefreshPace::restingIntervalMs && ticks < 200)
        {
            window.tick();
            ++ticks;
        }

        EXPECT_LE (ticks, RefreshPace::stillTicksBeforeRest + QuenlarAudioProcessorEditor::statusHoldAfterJob + 1);
        EXPECT_GE (ticks, RefreshPace::stillTicksBeforeRest);
    };

    // wake makes the window live, and calm ends that liveness again.
    struct Case
    {
        const char* name;
        std::function<void()> wake;
        std::function<void()> calm;
    };

    const Case cases[] = {
        {"playing", [&] { processor.startPlayback(); }, [&] { processor.stopPlayback(); }},
        {"pointer in the window", [&] { window.moveMouseTo (window.centreOf (editor.playButton)); }, [&] { window.moveMouseTo (pointerAway); }},
        {"match measuring", [&] { processor.startAnalysis (0); }, [&]
         {
             // Waited for without running the message loop, whose timer would tick meanwhile.
             for (int wait = 0; wait < 2000 && processor.analysisStatus() != AnalysisStatus::finished; ++wait)
                 juce::Thread::sleep (10);

             ASSERT_EQ (processor.analysisStatus(), AnalysisStatus::finished);
         }},
    };

    // Each case must restore the full rate within one tick, and rest must then return.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.wake();
        window.tick();
        EXPECT_EQ (editor.getTimerInterval(), RefreshPace::activeIntervalMs);

        c.calm();
        settle();
    }

    // A key wakes it at once, before the next tick.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey), &editor));
    EXPECT_EQ (editor.getTimerInterval(), RefreshPace::activeIntervalMs);

    // A stopped refresh (a closing window) is not started again by a tick.
    editor.stopTimer();
    window.tick();
    EXPECT_FALSE (editor.isTimerRunning());
}

//==============================================================================
TEST (Keyboard, SpaceTogglesPlayback)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTrack (processor, 0, 48000);

    // keyPressed returns true when it consumes the key; the two presses start and then stop
    // playback.
    EXPECT_TRUE (editor.keyPressed (space(), &editor));
    EXPECT_TRUE (processor.playing());
    EXPECT_TRUE (editor.keyPressed (space(), &editor));
    EXPECT_FALSE (processor.playing());
}

TEST (Keyboard, ModifiedSpaceAndOtherKeysArePassedOn)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTrack (processor, 0, 48000);

    for (const auto modifiers : {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier})
        EXPECT_FALSE (editor.keyPressed (space (juce::ModifierKeys (modifiers)), &editor)) << modifiers;

    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('p', {}, 'p'), &editor));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &editor));
    EXPECT_FALSE (processor.playing());
}

TEST (Keyboard, SpaceReachesTheEditorThroughItsKeyListener)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTrack (processor, 0, 48000);

    // The window hands a key to the focused component, which offers it to its key listeners.
    EXPECT_TRUE (editor.getWantsKeyboardFocus());
    editor.grabKeyboardFocus();
    ASSERT_NE (editor.getPeer(), nullptr);
    // The key goes in through the window's peer, the route a real key press takes, rather than
    // straight to keyPressed.
    EXPECT_TRUE (editor.getPeer()->handleKeyPress (space()));
    EXPECT_TRUE (processor.playing());
}

//==============================================================================
TEST (StatusBox, AJobEndingWithinOneTickStaysUpForNineTicks)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();

    ProcessorTestAccess::setAnalysisStatus (processor, AnalysisStatus::running);
    window.tick();
    EXPECT_TRUE (editor.statusOverlay.isVisible());
    // Seeing a running job starts the box with a hold of nine ticks.
    EXPECT_EQ (editor.statusHoldTicks, 9);

    ProcessorTestAccess::setAnalysisStatus (processor, AnalysisStatus::finished);

    // Once the job has finished, the box stays up for ticks 1 to 9 and is gone on tick 10 as the
    // hold runs out.
    for (int tick = 1; tick <= 10; ++tick)
    {
        window.tick();
        EXPECT_EQ (editor.statusOverlay.isVisible(), tick <= 9) << tick;
    }
}

TEST (StatusBox, IdleOrUnknownStatusHidesTheBoxAtOnce)
{
    for (const int status : {0, 7})
    {
        EditorWindow window;
        ProcessorTestAccess::setAnalysisStatus (window.processor(), AnalysisStatus::running);
        window.tick();
        ProcessorTestAccess::setAnalysisStatus (window.processor(), static_cast<AnalysisStatus> (status));
        window.tick();
        // For both values the next tick hides the box instead of holding it.
        EXPECT_FALSE (window.editor().statusOverlay.isVisible()) << status;
    }
}

TEST (StatusBox, ARefusedJobIsAlsoHeld)
{
    EditorWindow window;
    auto& editor = window.editor();
    // The hold is set directly, as a running job would leave it; a refused status then counts down
    // the same nine ticks.
    editor.statusHoldTicks = 9;
    editor.statusOverlay.setVisible (true);
    ProcessorTestAccess::setAnalysisStatus (window.processor(), AnalysisStatus::refused);
    window.tick (9);
    EXPECT_TRUE (editor.statusOverlay.isVisible());
    window.tick();
    EXPECT_FALSE (editor.statusOverlay.isVisible());
}

//==============================================================================
TEST (InfoView, ShowsAHelpTextAfterThirtyTicksOfRest)
{
    EditorWindow window;
    auto& editor = window.editor();
    window.moveMouseTo (window.centreOf (editor.playButton));

    // Thirty still ticks are not enough; the text appears on the thirty-first.
    window.tick (30);
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
    window.tick();
    EXPECT_EQ (editor.infoOverlay.helpText, playHelp);
    window.snapshot ("refresh-help-text");

    // Moving on hides it at once; the new text needs its own rest.
    window.moveMouseTo (window.centreOf (editor.stopButton));
    window.tick();
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
    // Moving the pointer resets the count, so one tick plus 29 more still shows nothing, and the
    // next tick shows the stop help.
    window.tick (29);
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
    window.tick();
    EXPECT_EQ (editor.infoOverlay.helpText, stopHelp);

    // Off the controls, on the window itself, there is no text.
    window.moveMouseTo ({300, 20});
    window.tick();
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
}

TEST (InfoView, RowsGiveTheirOwnTexts)
{
    EditorWindow window;
    auto& processor = window.processor();
    fillTrack (processor, 1, 4800);
    window.tick();

    struct Case
    {
        int row;
        int x;
        juce::String text;
    };

    // Row A is empty, row B holds a track.
    const Case cases[] = {{0, 200, emptyTrackHelp}, {0, 40, selectionHelp}, {0, 10, selectionHelp}, {1, 200, selectionHelp}, {1, 10, selectionHelp}};

    for (const auto& c : cases)
    {
        auto& lane = window.lane (c.row);
        window.moveMouseTo (lane, {c.x, lane.getHeight() / 2});
        // x is in lane coordinates. On empty row A, x 200 lies in the track area and gives the
        // add-file help, while x 40 and x 10 lie left of the track area at x 62 and give the
        // selection help. Row B holds a track, so it gives the selection help even at x 200. Each
        // case waits 31 ticks, enough for a text to appear.
        window.tick (31);
        EXPECT_EQ (window.editor().infoOverlay.helpText, c.text) << c.row << " " << c.x;
    }
}

TEST (InfoView, HiddenInfoShowsNothingAndClearsAShownText)
{
    EditorWindow window;
    auto& editor = window.editor();
    window.moveMouseTo (window.centreOf (editor.matchButton));
    window.tick (31);
    ASSERT_TRUE (editor.infoOverlay.helpText.startsWith ("Match LUFS:"));

    window.processor().setInfoHidden (true);
    window.tick();
    // Hiding info clears the shown text on the next tick, and the hover counter stays at zero, so
    // no count builds up while info is hidden.
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
    window.tick (40);
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
    EXPECT_EQ (editor.infoHoverTicks, 0);
}

TEST (InfoView, MatchHelpSaysMonoIsMeasuredAsDualMonoAndShowsInFull)
{
    for (const auto zoom : {0.75f, 1.0f, 2.0f})
    {
        SCOPED_TRACE (zoom);
        EditorWindow window ({true, zoom});
        auto& editor = window.editor();
        window.moveMouseTo (window.centreOf (editor.matchButton));
        window.tick (31);

        const auto text = editor.infoOverlay.helpText;
        ASSERT_TRUE (text.startsWith ("Match LUFS:"));
        EXPECT_TRUE (text.contains ("dual mono")) << text;

        // Wrapped at the view's width, every line fits its height: nothing is squeezed or cut.
        const auto font = interfaceFont (editor.infoOverlay.textHeight);
        juce::GlyphArrangement glyphs;
        glyphs.addJustifiedText (font, text, 0.0f, 0.0f, (float) editor.infoOverlay.getWidth(), juce::Justification::left);
        std::set<float> baselines;

        // Each distinct glyph baseline is one wrapped line. There may be at most four lines, and
        // their total height must fit within the overlay.
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            baselines.insert (glyphs.getGlyph (i).getBaselineY());

        EXPECT_LE (baselines.size(), 4u);
        EXPECT_LE ((float) baselines.size() * font.getHeight(), (float) editor.infoOverlay.getHeight());

        // The zoom in percent names the image, so 0.75 gives match-help-dual-mono-75.
        window.snapshot ("match-help-dual-mono-" + juce::String (juce::roundToInt (zoom * 100.0f)));
    }
}

//==============================================================================
TEST (UpdateNotice, OpensOncePerWindowAndWaitsForThePanels)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    ProcessorTestAccess::setUpdateAvailable (processor, true);
    // An open export panel holds the notice back.
    editor.exportPanel.setVisible (true);
    window.tick();
    EXPECT_FALSE (editor.updatePanel.isVisible());

    editor.exportPanel.setVisible (false);
    window.tick();
    // Once no panel is in the way, the notice opens and updateNoticeShown records that it was
    // shown.
    EXPECT_TRUE (editor.updatePanel.isVisible());
    EXPECT_TRUE (editor.updateNoticeShown);
    EXPECT_EQ (editor.updatePanel.downloadButton.onColour, juce::Colour (0xffb95d26));

    editor.updatePanel.setVisible (false);
    // Closed by hiding it, the notice stays closed on the next tick, so it is shown only once per
    // window.
    window.tick();
    EXPECT_FALSE (editor.updatePanel.isVisible());

    // Closing the panel marks the version as seen.
    ProcessorTestAccess::setLatestVersion (processor, "9.9.9");
    // The panel's close handler clears the available flag and stores the latest version as seen.
    editor.updatePanel.onClose();
    EXPECT_FALSE (processor.updateAvailable());
    EXPECT_EQ (processor.updateSeen(), "9.9.9");
}

//==============================================================================
TEST (PlayheadBindings, NoLineWithoutTracks)
{
    EditorWindow window;
    // Without tracks the overlay reports −1 instead of an x.
    EXPECT_EQ (window.editor().playheadOverlay.getPlayheadX(), -1);
}

TEST (PlayheadBindings, StandsAtTheCueWhenStoppedAndFollowsThePositionWhilePlaying)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTrack (processor, 0, 9000);
    auto& overlay = editor.playheadOverlay;

    EXPECT_EQ (overlay.getPlayheadX(), editor.waveformX);

    processor.setCuePosition (3000);
    EXPECT_EQ (overlay.getPlayheadX(), editor.waveformX + 150);

    processor.startPlayback();
    ProcessorTestAccess::setPosition (processor, 6000);
    // While playing, the line follows the position instead of the cue: 6000 gives 300.
    EXPECT_EQ (overlay.getPlayheadX(), editor.waveformX + 300);

    ProcessorTestAccess::setPosition (processor, 20000);
    // 20000 lies past the 9000-sample end, so the line stops at the right end, 450.
    EXPECT_EQ (overlay.getPlayheadX(), editor.waveformX + 450);
}

TEST (PlayheadBindings, SeekingClampsToTheTimeline)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTrack (processor, 0, 9000);
    auto& overlay = editor.playheadOverlay;

    // onSeek turns x back into samples, 225 × 20 = 4500, and marks the cue as set.
    overlay.onSeek (editor.waveformX + 225);
    EXPECT_EQ (processor.cuePosition(), 4500);
    EXPECT_TRUE (processor.cueSet());

    // Past the end the cue clamps to 9000, and x 0, left of the waveform, clamps to 0.
    overlay.onSeek (editor.waveformX + 5000);
    EXPECT_EQ (processor.cuePosition(), 9000);
    overlay.onSeek (0);
    EXPECT_EQ (processor.cuePosition(), 0);
}

TEST (PlayheadBindings, TheLineSpansTheRowsThatHoldTracks)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    editor.setTrackCount (4);
    auto& overlay = editor.playheadOverlay;

    window.tick();
    // With no tracks the line spans every row; once tracks are loaded it runs from the first to
    // the last row that holds one.
    EXPECT_EQ (overlay.getTopY(), window.lane (0).getY());
    EXPECT_EQ (overlay.getBottomY(), window.lane (3).getBottom());

    fillTrack (processor, 1, 4800);
    fillTrack (processor, 3, 4800);
    window.tick();
    EXPECT_EQ (overlay.getTopY(), window.lane (1).getY());
    EXPECT_EQ (overlay.getBottomY(), window.lane (3).getBottom());
}

//==============================================================================
namespace
{
/** Two loaded rows with the cue a third into the 9000-sample timeline: the line stands at
    waveformX + 150. */
struct CuedWindow
{
    // The timeline takes the longer track's 9000 samples, so a cue at 3000 is a third of the way
    // across 450 pixels.
    CuedWindow()
    {
        fillTrack (window.processor(), 0, 9000);
        fillTrack (window.processor(), 1, 6000);
        window.processor().setCuePosition (3000);
        window.tick();
    }

    // Computed from the layout rather than read from the overlay, so the overlay can be checked
    // against it.
    int lineX() { return window.editor().waveformX + 150; }
    int rowB() { return window.lane (1).getBounds().getCentreY(); }

    EditorWindow window;
};
} // namespace

TEST (Playhead, NoTracksMeansNoLineAndNoHit)
{
    EditorWindow window;
    window.tick();
    auto& overlay = window.editor().playheadOverlay;

    // Probes every seventh x at y 120, which lies inside row A at the default size (y 99 to 128).
    for (int x = 0; x < window.editor().getWidth(); x += 7)
        ASSERT_FALSE (overlay.hitTest (x, 120)) << x;

    // A click at the timeline's start sets no cue when nothing is loaded.
    window.click ({window.editor().waveformX, window.lane (0).getBounds().getCentreY()});
    EXPECT_FALSE (window.processor().cueSet());
}

TEST (Playhead, APressOnTheLineThatDoesNotMoveSelectsTheRowAndADragSeeks)
{
    CuedWindow cued;
    auto& processor = cued.window.processor();
    const auto waveformX = cued.window.editor().waveformX;
    const auto rowA = cued.window.lane (0).getBounds().getCentreY();

    // For presses from 9 pixels left to 8 pixels right of the line, a press that does not move
    // selects row B and leaves the cue at 3000.
    for (const auto offset : {-9, -8, 0, 8})
    {
        // Reset to slot 0 on each pass, so that selecting row B shows as a change.
        processor.setTargetSlot (0);
        cued.window.click ({cued.lineX() + offset, cued.rowB()});
        EXPECT_EQ (processor.cuePosition(), 3000) << offset;
        EXPECT_EQ (processor.targetSlot(), 1) << offset;
    }

    // A drag that starts on the line seeks; it never switches rows on the way.
    cued.window.drag ({cued.lineX() - 8, rowA}, {{cued.lineX() + 20, rowA}, {cued.lineX() - 8, rowA}});
    EXPECT_EQ (processor.cuePosition(), (int64_t) (9000.0 * (142.0 / 450.0)));
    // Slot 1 is left over from the clicks above; the drag across row A did not select that row.
    EXPECT_EQ (processor.targetSlot(), 1);
    EXPECT_EQ (cued.window.editor().playheadOverlay.getPlayheadX(), waveformX + 142);
    cued.window.snapshot ("playhead-after-seek");
}

TEST (Playhead, APressOnARowNearTheMovingLineSwitchesTracksAndLeavesThePosition)
{
    CuedWindow cued;
    auto& processor = cued.window.processor();
    processor.startPlayback();
    ProcessorTestAccess::setPosition (processor, 4000);
    cued.window.tick();
    const auto line = cued.window.editor().playheadOverlay.getPlayheadX();
    ASSERT_EQ (line, cued.window.editor().waveformX + 200);

    // Three pixels right of the moving line, on row B.
    cued.window.click ({line + 3, cued.rowB()});

    EXPECT_EQ (processor.targetSlot(), 1);
    EXPECT_EQ (processor.position(), 4000);
    EXPECT_EQ (processor.cuePosition(), 3000);
    EXPECT_TRUE (processor.playing());
}

TEST (Playhead, AClickThroughTheLineOnTheRemoveMarkRemovesThatTrack)
{
    CuedWindow cued;
    auto& processor = cued.window.processor();
    auto& lane = cued.window.lane (1);
    // The centre of row B's remove mark, converted to editor coordinates.
    const auto mark = cued.window.editor().getLocalPoint (&lane, lane.removeArea().getCentre());

    // Put the line on the mark: the press goes to the row, as anywhere else.
    processor.setCuePosition (cued.window.editor().timelineSamplesAt (mark.x));
    cued.window.tick();
    ASSERT_LT (std::abs (cued.window.editor().playheadOverlay.getPlayheadX() - mark.x), 2);

    cued.window.click (mark);
    EXPECT_FALSE (ProcessorTestAccess::slot (processor, 1).loaded);
}

TEST (Playhead, DraggingPastEitherEndClamps)
{
    CuedWindow cued;
    auto& processor = cued.window.processor();
    const auto right = cued.window.editor().getWidth() - 2;

    // The drag ends two pixels inside the editor's right edge, beyond the waveform's end, so the
    // cue clamps to 9000.
    cued.window.drag ({cued.lineX(), cued.rowB()}, {{cued.lineX() + 100, cued.rowB()}, {right, cued.rowB()}});
    EXPECT_EQ (processor.cuePosition(), 9000);

    const auto end = cued.window.editor().waveformX + 450;
    // Starting at the waveform's end and dragging to x 1 clamps the cue to 0.
    cued.window.drag ({end, cued.rowB()}, {{200, cued.rowB()}, {1, cued.rowB()}});
    EXPECT_EQ (processor.cuePosition(), 0);
}

TEST (Playhead, ControlsAboveTheRowsKeepTheirClicksWhenTheLineSharesTheirX)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTrack (processor, 0, 45000);
    window.tick();

    // Put the line right under the stop button's centre, then press stop there.
    const auto stop = editor.stopButton.getBounds().getCentre();
    // The first term is the sample under the stop button's centre. At 45000 / 450 = 100 samples a
    // pixel, the 50 added is half a pixel.
    processor.setCuePosition ((int64_t) (45000.0 * (stop.x - editor.waveformX) / editor.waveformWidth) + 50);
    ASSERT_LT (std::abs (editor.playheadOverlay.getPlayheadX() - stop.x), 2);
    const auto cue = processor.cuePosition();
    processor.startPlayback();

    window.click (stop);
    EXPECT_FALSE (processor.playing());
    EXPECT_EQ (processor.cuePosition(), cue);
    // The overlay takes no hit at the button's height, only down among the rows, so the button
    // keeps the click.
    EXPECT_FALSE (editor.playheadOverlay.hitTest (stop.x, stop.y));
    EXPECT_TRUE (editor.playheadOverlay.hitTest (stop.x, window.lane (0).getY()));
}

TEST (StatusBox, IsAnInvertedBoxOfTheSameSizeAtEveryZoom)
{
    for (const float zoom : {1.0f, 2.0f})
    {
        EditorWindow window ({true, zoom});
        auto& processor = window.processor();
        auto& editor = window.editor();
        ProcessorTestAccess::setMatchedLoudness (processor, -14.2);
        ProcessorTestAccess::setAnalysisStatus (processor, AnalysisStatus::running);
        window.tick();
        ProcessorTestAccess::setAnalysisStatus (processor, AnalysisStatus::finished);
        window.tick();
        ASSERT_TRUE (editor.statusOverlay.isVisible());

        const auto image = window.snapshot ("status-box-zoom-" + juce::String (zoom, 0));
        // The box is 180 by 48 pixels, centred in the editor, at both zooms.
        const auto left = (editor.getWidth() - 180) / 2;
        const auto top = (editor.getHeight() - 48) / 2;
        const auto fill = lightPalette[Palette::text];

        // One pixel inside the box's edges there is no text, only the fill.
        EXPECT_EQ (countPixels (image, {left - 5, top + 1, 190, 1}, fill, 0), 180) << zoom;
        EXPECT_EQ (countPixels (image, {left + 1, top - 1, 1, 50}, fill, 0), 48) << zoom;
        // Inside the inverted box, the text is painted in the background colour.
        EXPECT_GT (countPixels (image, {left, top, 180, 48}, lightPalette[Palette::background], 40), 20) << zoom;
    }
}
