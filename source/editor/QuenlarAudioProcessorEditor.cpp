/*
 * Builds the plug-in window, sizes it to its rows and the screen, lays out and paints the
 * controls, and handles the output-level and track-count text fields. The constructor wires each
 * button, panel and field to the processor or to editor operations, adds the rows, sizes the
 * window, and starts the refresh timer. Layout is written in canvas units 1478 wide, which
 * scaled() turns into pixels at the current width. The window's size depends on the row count, so
 * the rows must exist before it is sized. The level can be dragged or clicked and typed; the
 * fields commit once and then give the keys back to the window.
 */
#include "editor/QuenlarAudioProcessorEditor.h"

#include "editor/ScreenFit.h"
#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "basics/NoThrow.h"

#include <cmath>

namespace
{
// Width of the layout canvas; at the zoom-1 width of 739 pixels, one canvas unit is half a pixel.
constexpr float canvasWidth = 1478.0f;

// Property name the help text looks up on a component or its nearest ancestor.
const char* const infoKey = "info";

/** The rows a new window shows: one per loaded track, and at least as many as the last
    window showed, so that a row order and a test find every row they had. */
int rowsToShow (const QuenlarAudioProcessor& processor)
{
    // A new window shows as many rows as there are loaded tracks, or more if the last window
    // showed more, because the destructor remembers its row count in the blind state.
    return std::max (processor.getNumLoadedTracks(), processor.getBlindState().getRowCount());
}

/** Rounds to the nearest integer with ties to even, as the window's size rules ask. */
int roundHalfEven (double value)
{
    // std::nearbyint follows the current rounding mode, which by default rounds ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return (int) std::nearbyint (value);
}
} // namespace

QuenlarAudioProcessorEditor::QuenlarAudioProcessorEditor (QuenlarAudioProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (processorToUse)
    , statusOverlay (processorToUse)
    , exportPanel (processorToUse)
    , decodePanel (processorToUse)
    , updatePanel (processorToUse)
    , blindTestPanel (trackBlindTest)
{
    // The status box swallows clicks while it shows; the info view must never stand between
    // the pointer and a control.
    statusOverlay.setInterceptsMouseClicks (true, false);
    // The info view passes every click through, to itself and its children, so it can cover half
    // the window without blocking controls.
    infoOverlay.setInterceptsMouseClicks (false, false);
    infoOverlay.helpText = {};
    infoOverlay.textHeight = 16.0f;

    // The palette is chosen before the look applies it, and the look is applied before it is
    // installed, so children draw with the right colours from the start.
    selectPalette (processor.lightMode());
    look.applyPalette();
    setLookAndFeel (&look);

    setWantsKeyboardFocus (true);
    // Registers the window as its own key listener, so keys that reach it are handled in
    // keyPressed.
    addKeyListener (this);

    addAndMakeVisible (titleButton);
    titleButton.setButtonText ("QUENLAR");
    titleButton.justification = juce::Justification::centredRight;
    titleButton.onClick = [this]
    { showMainMenu(); };

    addAndMakeVisible (addTrackButton);
    addTrackButton.onClick = [this]
    { addTrackClicked(); };
    addTrackButton.setButtonText ({});

    addAndMakeVisible (matchButton);
    matchButton.onClick = [this]
    { matchClicked(); };

    addAndMakeVisible (playButton);
    playButton.triangle = true;
    playButton.onClick = [this]
    { processor.startPlayback(); };

    addAndMakeVisible (stopButton);
    stopButton.onClick = [this]
    { processor.stopPlayback(); };
    // A double click on Stop also returns playback to the start, besides the single click's stop.
    stopButton.onDoubleClick = [this]
    { processor.returnToStart(); };

    addAndMakeVisible (previousButton);
    previousButton.arrow = SimpleButton::Arrow::left;
    previousButton.onClick = [this]
    { processor.getBlindState().selectAdjacentTrack (-1); };

    addAndMakeVisible (nextButton);
    nextButton.arrow = SimpleButton::Arrow::right;
    nextButton.onClick = [this]
    { processor.getBlindState().selectAdjacentTrack (+1); };

    addAndMakeVisible (blindButton);
    blindButton.onClick = [this]
    { blindClicked(); };

    addAndMakeVisible (shuffleButton);
    shuffleButton.onClick = [this]
    { shuffleClicked(); };

    addAndMakeVisible (timelineStrip);
    bindTimelineStrip();

    addChildComponent (statusOverlay);

    addChildComponent (exportPanel);
    exportPanel.onClose = [this]
    {
        exportPanel.setVisible (false);

        // A stored height means the export panel enlarged the window; it is restored once and
        // reset to 0, which means none is stored.
        if (heightBeforeExport > 0)
        {
            setSize (getWidth(), heightBeforeExport);
            heightBeforeExport = 0;
        }

        takeBackKeyboardFocus();
    };

    addChildComponent (decodePanel);
    decodePanel.onClose = [this]
    {
        decodePanel.setVisible (false);
        takeBackKeyboardFocus();
    };

    addChildComponent (updatePanel);
    updatePanel.onClose = [this]
    {
        updatePanel.setVisible (false);
        // The dismissal is recorded before the preferences are saved, so the saved preferences
        // include it.
        processor.dismissUpdate();
        processor.savePreferences();
        takeBackKeyboardFocus();
    };

    addChildComponent (blindTestPanel);
    // The blind test shuffles its rows through the editor, so a test shuffle reorders the rows the
    // same way Shuffle does.
    trackBlindTest.shuffleRows = [this] (juce::Random& random)
    { return shuffleRowsForBlindTest (random); };
    blindTestPanel.onLayoutChange = [this]
    { fitBlindTestPanel(); };
    blindTestPanel.onClose = [this]
    { closeBlindTest(); };

    addChildComponent (resetConfirmation);
    resetConfirmation.onConfirm = [this]
    {
        resetConfirmation.setVisible (false);
        clearHelpText();

        // A button's click comes from the framework, where nothing may be thrown.
        [[maybe_unused]] const auto reset = runWithoutThrowing ([this]
                                                                { resetEverything(); });
        takeBackKeyboardFocus();
    };
    resetConfirmation.onCancel = [this]
    {
        resetConfirmation.setVisible (false);
        clearHelpText();
        takeBackKeyboardFocus();
    };

    addChildComponent (blindWarning);
    blindWarning.onGoOn = [this]
    {
        blindWarning.setVisible (false);
        clearHelpText();
        switchBlindMode (true);
    };
    blindWarning.onMatchFirst = [this]
    {
        blindWarning.setVisible (false);
        clearHelpText();
        // Starts the match first; matchBeforeBlind then switches blind mode on only after that
        // match takes effect, not at once.
        matchClicked();
        matchBeforeBlind.begin ([this]
                                { switchBlindMode (true); });
    };
    blindWarning.onCancel = [this]
    {
        blindWarning.setVisible (false);
        clearHelpText();
    };

    addChildComponent (levelField);
    addChildComponent (trackCountField);

    // The playhead overlay is added after the other controls so it is drawn over them, and the
    // info view is added last so it lies on top of everything.
    addAndMakeVisible (playheadOverlay);
    bindPlayhead();

    addAndMakeVisible (infoOverlay);
    keepKeyboardFocusOffControls();

    for (auto* field : {&levelField, &trackCountField})
    {
        field->setMultiLine (false);
        field->setJustification (juce::Justification::centred);
        field->applyFontToAllText (interfaceFont (20.0f), true);
    }

    // The level takes up to 8 characters of digits, a point and a minus sign, for values such as
    // -14.25.
    levelField.setInputRestrictions (8, "0123456789.-");
    levelField.onReturnKey = [this]
    { commitLevel(); };
    // Commits only when the focus went to another part of the window, not when the window as a
    // whole lost the focus.
    levelField.onFocusLost = [this]
    {
        if (focusMovedWithinWindow (levelField))
            commitLevel();
    };
    levelField.onEscapeKey = [this]
    { hideTextField (levelField); };

    // Two digits at most, so a typed count is never above 99.
    trackCountField.setInputRestrictions (2, "0123456789");
    trackCountField.onReturnKey = [this]
    { commitTrackCount(); };
    trackCountField.onFocusLost = [this]
    {
        if (focusMovedWithinWindow (trackCountField))
            commitTrackCount();
    };
    trackCountField.onEscapeKey = [this]
    { hideTextField (trackCountField); };

    titleButton.getProperties().set (infoKey, "Main Menu: Opens the menu with more controls and features.");
    previousButton.getProperties().set (infoKey, "Previous Track");
    nextButton.getProperties().set (infoKey, "Next Track");
    playButton.getProperties().set (infoKey, "Play: You can change the playback behavior in the Main Menu.");
    stopButton.getProperties().set (infoKey, "Stop: Stops playback. Double-click to go back to the start.");
    addTrackButton.getProperties().set (infoKey, "Add Track: Add a track or shift-click to remove an empty track. Click the \"+\" beside it to type the total number of tracks.");
    matchButton.getProperties().set (infoKey, "Match LUFS: Matches all tracks to the same perceived loudness (LUFS), then sets the level so the loudest peak is no louder than -0.1 dBTP. A mono track is measured as heard on both speakers (dual mono), about 3 dB above a one-channel reading.");
    blindButton.getProperties().set (infoKey, "Blind/Shuffle: Hides the track names and shuffles their order so you blind test.");
    shuffleButton.getProperties().set (infoKey, "Shuffle: Randomizes the order of the hidden tracks.");
    timelineStrip.getProperties().set (infoKey, "Timeline: Click to set where Play starts. Shift-drag to mark a loop; double-click the loop to clear it.");

    // Records the processor's current restore count, so followRestoredRows rebuilds only for
    // sessions restored after the window opened.
    seenSessionRestores = processor.getSessionRestoreCount();
    // The rows must exist before the window is sized, because preferredHeight counts them.
    rebuildLanes (rowsToShow (processor));

    setSize (preferredWidth(), preferredHeight());

    // A test the last window left, running or finished, carries on here where it stood.
    if (blindTestPanel.showHeldTest())
    {
        // The height before the test is kept so that closing the test can restore it.
        heightBeforeBlindTest = getHeight();
        blindTestPanel.setVisible (true);
        fitBlindTestPanel();
    }

    applyColours();
    // The first interval comes from refreshPace; paceRefresh changes it later.
    startTimer (refreshPace.intervalMs());
}

QuenlarAudioProcessorEditor::~QuenlarAudioProcessorEditor()
{
    // The row count is stored before the rows are destroyed, so the next window shows at least as
    // many.
    processor.getBlindState().rememberRowCount ((int) lanes.size());
    // The timer stops before the members are destroyed, so no tick reaches a window that is being
    // torn down.
    stopTimer();
    removeKeyListener (this);
    // The look is a member, so it is removed from the component before it is destroyed.
    setLookAndFeel (nullptr);
}

//==============================================================================
int QuenlarAudioProcessorEditor::scaled (float canvasUnits) const
{
    // Truncates toward zero: at a width of 739 the factor is 0.5 and scaled(58) is 29; at 1000 it
    // is 58 * 0.6766 = 39.24, so 39.
    return (int) (canvasUnits * ((float) getWidth() / canvasWidth));
}

juce::Point<float> QuenlarAudioProcessorEditor::sizeAtZoomOne() const
{
    const auto rows = (int) lanes.size();
    // The test holds only for 0 or 1 rows (1 row gives 323, 2 rows give 403), which get 456;
    // otherwise 80 per row plus 298, so 4 rows give 618, or 309 pixels at zoom 1.
    const auto canvasHeight = 80 * rows + 243 < 401 ? 456 : 80 * rows + 298;
    // Halving 456 gives 228, so the 240 floor applies up to 2 rows; 3 rows give 538 / 2 = 269.
    return {(float) defaultWindowWidth, std::max (240.0f, (float) canvasHeight * 0.5f)};
}

juce::Rectangle<int> QuenlarAudioProcessorEditor::screenUserArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;

    // Before the window is shown it has no screen yet; it opens on the main one.
    if (getPeer() != nullptr)
        display = displays.getDisplayForRect (getScreenBounds());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    // Without any display the result is an empty rectangle.
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

float QuenlarAudioProcessorEditor::windowZoom() const
{
    return zoomThatFits (processor.getWindowZoom(), sizeAtZoomOne(), screenUserArea());
}

float QuenlarAudioProcessorEditor::largestFittingZoom() const
{
    // Treats the last entry of the menu's window sizes as the largest zoom, and reduces it until
    // the window fits the screen.
    return zoomThatFits (mainMenuWindowSizes.back(), sizeAtZoomOne(), screenUserArea());
}

int QuenlarAudioProcessorEditor::preferredWidth() const
{
    // 739 times the zoom, ties to even: 1.5 gives 1108.5, which becomes 1108.
    return roundHalfEven (defaultWindowWidth * (double) windowZoom());
}

int QuenlarAudioProcessorEditor::preferredHeight() const
{
    const auto rows = (int) lanes.size();
    const auto zoom = windowZoom();
    // Same canvas-height rule as sizeAtZoomOne; the two must stay in step, or the zoom that fits
    // would be computed for a different height.
    const auto canvasHeight = 80 * rows + 243 < 401 ? 456 : 80 * rows + 298;
    const auto smallest = roundHalfEven (240.0 * (double) zoom);
    // The floor is rounded but the row height is truncated: zoom 2 with 4 rows gives max(480, 618)
    // = 618.
    return std::max (smallest, (int) ((float) canvasHeight * 0.5f * zoom));
}

void QuenlarAudioProcessorEditor::growToFitLanes()
{
    const auto wanted = preferredHeight();
    const auto width = preferredWidth();

    // More rows can make the chosen zoom too large for the screen, which narrows the window.
    if (getHeight() < wanted || getWidth() != width)
        resizeOnScreen (width, std::max (getHeight(), wanted));
}

void QuenlarAudioProcessorEditor::sizeToRows()
{
    resizeOnScreen (preferredWidth(), preferredHeight());
}

void QuenlarAudioProcessorEditor::resizeOnScreen (int width, int height)
{
    setSize (width, height);

    // A host places and frames its own plug-in windows; only a window of ours is moved.
    const auto wrapper = processor.wrapperType;

    // Only the standalone app, or an unknown wrapper, has its window moved.
    if (wrapper != juce::AudioProcessor::wrapperType_Standalone && wrapper != juce::AudioProcessor::wrapperType_Undefined)
        return;

    auto* window = getTopLevelComponent();
    auto* peer = window->getPeer();

    if (peer == nullptr)
        return;

    // The frame, when the peer reports one, is added so that the title bar also stays on the
    // screen.
    const auto frame = peer->getFrameSizeIfPresent();
    const auto outer = frame ? frame->addedTo (window->getScreenBounds()) : window->getScreenBounds();
    const auto kept = keptOnScreen (outer, screenUserArea());

    // Moves the window by the same offset keptOnScreen moved its framed outline, so the frame
    // lands where the kept rectangle is.
    if (kept != outer)
        window->setTopLeftPosition (window->getPosition() + (kept.getPosition() - outer.getPosition()));
}

//==============================================================================
void QuenlarAudioProcessorEditor::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    // Short name for scaled(), for the many canvas lengths below.
    const auto T = [this] (float units)
    { return scaled (units); };

    // Menus follow the window's zoom like everything else in it.
    look.menuScale = (float) width / (float) defaultWindowWidth;

    titleButton.setBounds (width - T (42) - T (520), T (42), T (520), T (50));
    titleButton.fontHeight = ((float) width / canvasWidth) * 41.5f;

    const auto laneX = T (87);
    const auto laneH = T (58);
    // Gap and row height are scaled separately, so each step equals a scaled row height plus a
    // scaled gap exactly, with no drift from scaling 80 once.
    const auto step = T (22) + T (58);
    const auto trackAreaX = T (50) + T (16) + T (58);
    const auto firstRowY = T (199);

    for (size_t i = 0; i < lanes.size(); ++i)
    {
        auto& lane = *lanes[i];
        lane.setBounds (laneX, firstRowY + (int) i * step, T (900) + trackAreaX, laneH);
        lane.trackAreaX = trackAreaX;
        lane.boxWidth = laneH;
        lane.letterWidth = T (50);
    }

    // The first y below the last row, where the add-track button goes.
    const auto nextY = firstRowY + (int) lanes.size() * step;

    waveformX = laneX + trackAreaX;
    waveformWidth = T (900);

    // The timeline strip sits just above the first row, as wide as the track area plus room
    // for the start marker at either end.
    const auto stripPadding = T (12);
    timelineStrip.padding = stripPadding;
    timelineStrip.setBounds (waveformX - stripPadding, firstRowY - T (26), waveformWidth + 2 * stripPadding, T (18));

    playheadOverlay.setBounds (0, 0, width, height);
    // Raises the overlay above children added after it, such as rows, without taking the keyboard
    // focus.
    playheadOverlay.toFront (false);

    const auto b = T (29);
    // Centres the button, which is 29 units tall, in a row 58 units tall.
    const auto addY = nextY + (laneH - b) / 2;
    addTrackButton.setBounds (laneX, addY, laneH, b);
    addTrackTextArea = {laneX + laneH, addY, T (50), b};
    // Once every slot has a row, no row can be added, so the button hides.
    addTrackButton.setVisible (lanes.size() < (size_t) numSlots);

    // The info view takes the lower half of the window, with a margin of 12 units.
    infoOverlay.setBounds (T (12), height / 2, width - 2 * T (12), height / 2 - T (12));
    infoOverlay.textHeight = (float) T (36);

    const auto y0 = T (132);
    const auto gap = T (10);
    // Previous and next, with their gap, are centred over the width of a row's letter box.
    const auto previousX = laneX + (laneH - 2 * b - gap) / 2;
    previousButton.setBounds (previousX, y0, b, b);
    nextButton.setBounds (previousX + b + gap, y0, b, b);

    // The play triangle is equilateral: as wide as the height times sin 60 degrees.
    const auto playWidth = roundHalfEven ((double) (b + 4) * 0.8660254);
    // Centres the play and stop pair, with its gap and a 6-pixel space, on the window's middle.
    const auto x0 = width / 2 - (playWidth + 6 + gap + b) / 2;
    // The triangle is 4 pixels taller than the stop square and starts 2 higher, so both share the
    // same centre.
    playButton.setBounds (x0, y0 - 2, playWidth, b + 4);
    stopButton.setBounds (x0 + playWidth + 6 + gap, y0, b, b);

    // The button column keeps the same margin from the right edge that the rows keep from the
    // left.
    const auto columnX = width - laneH - laneX;
    const auto y1 = T (212);
    const auto d = T (80);
    matchButton.setBounds (columnX, y1, laneH, b);
    blindButton.setBounds (columnX, y1 + d, laneH, b);
    shuffleButton.setBounds (columnX, y1 + 2 * d, laneH, b);
    blindButton.setVisible (true);
    shuffleButton.setVisible (true);

    // The level area is 160 units wide, starting 80 units left of the match button's centre, so it
    // is centred on that button, on the transport row.
    levelArea = {matchButton.getX() + matchButton.getWidth() / 2 - d, y0, T (160), b};
    levelField.setBounds (levelArea);

    // Every cover panel spans the whole window, whether it is shown or not.
    for (juce::Component* cover : {(juce::Component*) &statusOverlay, (juce::Component*) &exportPanel,
                                   (juce::Component*) &decodePanel, (juce::Component*) &updatePanel,
                                   (juce::Component*) &resetConfirmation, (juce::Component*) &blindWarning})
        cover->setBounds (0, 0, width, height);

    // Runs last, because it places the test panel against the rows just laid out.
    fitBlindTestPanel();
}

//==============================================================================
double QuenlarAudioProcessorEditor::displayedLevel() const
{
    // The 1e-6 floor keeps log10 finite when the gain is 0; a gain equal to the ceiling shows the
    // matched loudness, and half of it shows about 6.02 less.
    const auto gain = std::max ((double) processor.outputGain(), 1.0e-6);
    const auto ceiling = std::max ((double) processor.outputGainCeiling(), 1.0e-6);
    return processor.matchedLoudness() + 20.0 * std::log10 (gain / ceiling);
}

void QuenlarAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The palette selected in the constructor or later by applyColours.
    const auto& palette = *currentPalette;
    g.fillAll (palette[Palette::background]);
    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont ((float) scaled (36)));

    const auto labelGap = scaled (24);
    const auto labelWidth = scaled (260);

    const auto labelLeftOf = [&] (const juce::Component& box, const juce::String& text)
    {
        g.drawText (text, box.getX() - labelGap - labelWidth, box.getY(), labelWidth, box.getHeight(),
                    juce::Justification::centredRight, false);
    };

    labelLeftOf (matchButton, "Match LUFS");
    labelLeftOf (blindButton, "Blind/Shuffle");
    labelLeftOf (shuffleButton, "Shuffle");

    if (processor.matchApplied())
    {
        g.drawText ("LUFS", matchButton.getX() - labelGap - labelWidth, scaled (132), labelWidth, scaled (29),
                    juce::Justification::centredRight, false);

        // While the level is being typed, only the field shows the value.
        if (! levelField.isVisible())
            g.drawText (juce::String (displayedLevel(), 2), levelArea, juce::Justification::centred, true);
    }

    // Under the rows, where the add-track row leaves the track area's width free.
    if (const auto warning = waveformWarning(); warning.isNotEmpty() && ! lanes.empty())
    {
        g.setFont (interfaceFont ((float) scaled (30)));
        g.drawFittedText (warning, waveformX, lanes.back()->getBottom() + scaled (22), waveformWidth, scaled (58),
                          juce::Justification::centredLeft, 1, 0.8f);
        g.setFont (interfaceFont ((float) scaled (36)));
    }

    if (addTrackButton.isVisible() && ! trackCountField.isVisible())
    {
        const auto& area = addTrackTextArea;
        // The "+" is drawn in the right three quarters of the area beside the add-track button; a
        // press in that area opens the count field.
        g.drawText ("+", area.getX() + area.getWidth() / 4, area.getY(), area.getWidth() - area.getWidth() / 4,
                    area.getHeight(), juce::Justification::centred, true);
    }
}

//==============================================================================
void QuenlarAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();

    // A press on the level starts a drag and returns, so the same press never also opens the
    // track-count field.
    if (processor.matchApplied() && levelArea.contains (point))
    {
        levelDragging = true;
        levelDragMoved = false;
        levelDragStartY = point.y;
        levelDragStartValue = displayedLevel();
        return;
    }

    if (addTrackButton.isVisible() && ! trackCountField.isVisible() && addTrackTextArea.contains (point))
        openTextField (trackCountField, addTrackTextArea, juce::String ((int) lanes.size()));
}

void QuenlarAudioProcessorEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (! levelDragging)
        return;

    const auto y = event.getPosition().y;

    // Movement of more than 2 pixels counts as a drag, so mouseUp will not open the field.
    if (std::abs (y - levelDragStartY) > 2)
        levelDragMoved = true;

    // One loudness unit per 20 pixels upwards, in steps of a tenth.
    const auto raw = (double) (levelDragStartY - y) / 20.0 + levelDragStartValue;
    processor.setOutputLevel (std::round (raw * 10.0) / 10.0);
    repaint();
}

void QuenlarAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    // One click edits the level as it stands, selected so that typing replaces it.
    if (levelDragging && ! levelDragMoved && processor.matchApplied())
    {
        levelField.getProperties().set (infoKey, outputLevelHelp());
        openTextField (levelField, levelFieldBounds(), juce::String (displayedLevel(), 2));
    }

    levelDragging = false;
}

//==============================================================================
void QuenlarAudioProcessorEditor::openTextField (juce::TextEditor& field, juce::Rectangle<int> bounds, const juce::String& text)
{
    // Its text follows the window's zoom like the value it replaces.
    field.applyFontToAllText (interfaceFont ((float) getWidth() / canvasWidth * 40.0f), true);
    field.setBounds (bounds);
    field.setText (text, false);
    field.setVisible (true);
    // Brings the field to the front and selects all its text, so the first typed key replaces the
    // value.
    field.toFront (true);
    field.selectAll();
    field.grabKeyboardFocus();
}

bool QuenlarAudioProcessorEditor::focusMovedWithinWindow (const juce::TextEditor& field) const
{
    // The field hears of a focus loss later, through the message loop. A window that loses
    // the focus as a whole (the click that opened the field may also activate the window,
    // which hands the focus away and back) gives it back to the field, or still has none:
    // only a focus that went to another part of the window closes the field.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // No focused component means the whole window lost the focus; in that case the field stays
    // open.
    return focused != nullptr && focused != &field;
}

void QuenlarAudioProcessorEditor::hideTextField (juce::TextEditor& field)
{
    field.setVisible (false);
    repaint();
    takeBackKeyboardFocus();
}

void QuenlarAudioProcessorEditor::commitLevel()
{
    // Hiding a focused field loses its focus, which commits a second time: only the first counts.
    if (! levelField.isVisible())
        return;

    const auto text = levelField.getText().trim();
    // Hiding first makes the focus-loss commit that follows return at the visibility check above.
    hideTextField (levelField);

    if (text.isEmpty())
        return;

    const auto wanted = text.getDoubleValue();
    // The highest level is read before setting the new one, so the message compares against the
    // limit the user saw.
    const auto highest = processor.getHighestOutputLevel();
    processor.setOutputLevel (wanted);

    // A level above the ceiling is not taken silently: the box says what was set and why.
    if (! (wanted <= highest))
        showRefusal ("Level set to " + juce::String (displayedLevel(), 2) + " LUFS: it goes up to "
                     + juce::String (highest, 2) + " LUFS");
}

juce::Rectangle<int> QuenlarAudioProcessorEditor::levelFieldBounds() const
{
    // The typed value takes the level's place but stays clear of the "LUFS" label on its left.
    const auto labelRight = matchButton.getX() - scaled (24);
    // Moves the field's left edge to 8 units right of the label's right edge, unless the level
    // area already starts further right.
    return levelArea.withLeft (std::max (levelArea.getX(), labelRight + scaled (8)));
}

juce::String QuenlarAudioProcessorEditor::outputLevelHelp() const
{
    return "Output Level: Click to type the loudness the matched tracks play at, up to "
           + juce::String (processor.getHighestOutputLevel(), 2)
           + " LUFS (the loudest the match allows), or drag up or down to change it.";
}

void QuenlarAudioProcessorEditor::commitTrackCount()
{
    if (! trackCountField.isVisible())
        return;

    // Whitespace is removed so that a pasted " 4 " reads as 4.
    const auto text = trackCountField.getText().removeCharacters (" \t\r\n");
    // Hidden before the count is applied, so the focus-loss commit it causes returns at the
    // visibility check.
    trackCountField.setVisible (false);

    if (text.isNotEmpty())
        setTrackCount (std::atoi (text.toRawUTF8()));

    repaint();
    takeBackKeyboardFocus();
}
