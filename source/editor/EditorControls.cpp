#include "editor/QuenlarAudioProcessorEditor.h"

#include "blindstate/LoudnessSpread.h"
#include "look/Palette.h"

namespace
{
const juce::Colour refusalGrey{0xff9a9a9a};
constexpr int refusalFlashPaints = 4;
constexpr int shuffleFlashPaints = 4;
constexpr int loudnessMatchJob = 0;
} // namespace

void QuenlarAudioProcessorEditor::addTrackClicked()
{
    const auto rows = (int) lanes.size();

    if (juce::ModifierKeys::getCurrentModifiers().isShiftDown())
    {
        const auto lastSlot = slotForRow (rows - 1);
        const auto lastRowHoldsTrack = processor.isSlotLoaded (lastSlot);

        if (rows > 2 && ! lastRowHoldsTrack)
        {
            lanes.pop_back();
            sizeToRows();
            resized();
            return;
        }
    }
    else if (rows < numSlots)
    {
        // An empty row changes no track, so a match and the output level typed for it stay.
        addLane (rows);
        growToFitLanes();
        resized();
        return;
    }

    addTrackButton.flashColour = refusalGrey;
    addTrackButton.flashCountdown = refusalFlashPaints;
    addTrackButton.repaint();
}

void QuenlarAudioProcessorEditor::matchClicked()
{
    // Tracks still loading count: the match waits for them.
    if (processor.getNumLoadedTracks() < 2 && ! processor.areTracksLoading())
        return;

    // Loudness is a cue: a test's rounds play as matched as the test began.
    if (refusedDuringBlindTest (TestGuarded::matchLoudness))
        return;

    if (processor.matchApplied())
    {
        processor.resetGains();
        return;
    }

    if (processor.matchReady())
    {
        processor.applyMatch();
        return;
    }

    processor.startAnalysis (loudnessMatchJob);

    // Shown at once and held for a few ticks, so even a job that ends at once is seen.
    statusHoldTicks = statusHoldAfterJob;
    statusOverlay.setVisible (true);
    statusOverlay.toFront (false);
}

void QuenlarAudioProcessorEditor::blindClicked()
{
    // A running blind test keeps the names hidden and the rows as its round has them.
    if (processor.getNumLoadedTracks() < 2 || refusedDuringBlindTest (TestGuarded::blindShuffle))
        return;

    // Going blind with tracks that differ in loudness asks first: the louder one would be
    // told by its level, and tends to be preferred.
    if (! processor.blindMode() && LoudnessSpread::needsWarning (processor))
    {
        clearHelpText();
        blindWarning.setBounds (getLocalBounds());
        blindWarning.ask (LoudnessSpread::describe (LoudnessSpread::unmatchedSpread (processor)), "Go Blind Unmatched");
        blindWarning.grabKeyboardFocus();
        return;
    }

    switchBlindMode (! processor.blindMode());
}

void QuenlarAudioProcessorEditor::switchBlindMode (bool on)
{
    matchBeforeBlind.cancel();
    processor.setBlindMode (on);

    // Switching off keeps the shuffled rows, now with their names shown. Switching on hides
    // the waveforms, whose shapes can tell tracks apart; the menu shows them again.
    if (on)
    {
        processor.getBlindState().reshuffleKeepingRow();
        processor.setWaveformsHidden (true);
    }

    resized();
    applyColours();
}

juce::String QuenlarAudioProcessorEditor::waveformWarning() const
{
    if (! processor.blindMode() || processor.hideWaveforms() || blindTestPanel.isTestRunning())
        return {};

    return "Waveforms shown: their shapes may give away a compressed or a louder track";
}

void QuenlarAudioProcessorEditor::shuffleClicked()
{
    if (processor.getNumLoadedTracks() < 2 || refusedDuringBlindTest (TestGuarded::shuffle))
        return;

    shuffleButton.flashColour = (*currentPalette)[Palette::accent];
    shuffleButton.flashCountdown = shuffleFlashPaints;
    shuffleButton.repaint();
    processor.getBlindState().reshuffleKeepingRow();
}

void QuenlarAudioProcessorEditor::setTrackCount (int count)
{
    const auto wanted = juce::jlimit (2, (int) numSlots, count);

    if (wanted == (int) lanes.size())
        return;

    for (auto row = wanted; row < (int) lanes.size(); ++row)
    {
        const auto slot = slotForRow (row);

        if (processor.isSlotLoaded (slot) && refusedDuringBlindTest (TestGuarded::removeTracks))
            return;
    }

    bool removedLoadedRow = false;

    while ((int) lanes.size() > wanted)
    {
        const auto slot = slotForRow ((int) lanes.size() - 1);

        if (processor.isSlotLoaded (slot))
        {
            processor.removeTrack (slot);
            removedLoadedRow = true;
        }

        lanes.pop_back();
    }

    while ((int) lanes.size() < wanted)
        addLane ((int) lanes.size());

    // removeTrack has already settled the match for the tracks that remain.
    if (removedLoadedRow)
    {
        processor.stopPlayback();
        processor.setTargetSlot (processor.getFirstLoadedSlot());
    }

    sizeToRows();
    resized();
}

//==============================================================================
void QuenlarAudioProcessorEditor::applyColours()
{
    const auto& palette = *currentPalette;
    const auto transportColour = palette[isDarkPaletteCurrent() ? Palette::toggleOff : Palette::transportFill];
    const auto outline = palette[Palette::buttonOutline];

    const auto colour = [&outline] (SimpleButton& button, juce::Colour on, juce::Colour off)
    {
        button.onColour = on;
        button.offColour = off;
        button.outlineColour = outline;
    };

    colour (addTrackButton, palette[Palette::addTrackFill], palette[Palette::addTrackFill]);
    colour (previousButton, transportColour, transportColour);
    colour (nextButton, transportColour, transportColour);
    colour (stopButton, palette[Palette::stopFill], palette[Palette::stopFill]);
    colour (playButton, palette[Palette::accent], transportColour);
    colour (matchButton, palette[Palette::matchOn], palette[Palette::toggleOff]);
    colour (blindButton, palette[Palette::blindOn], palette[Palette::toggleOff]);
    previousButton.arrowColour = palette[Palette::transportMark];
    nextButton.arrowColour = palette[Palette::transportMark];
    shuffleButton.onColour = palette[Palette::shuffleFill];
    shuffleButton.outlineColour = outline;

    titleButton.textColour = palette[Palette::titleText];
    titleButton.repaint();

    // The buttons read as plain coloured boxes; the window paints their labels itself.
    for (auto* button : {&previousButton, &nextButton, &stopButton, &playButton,
                         &matchButton, &blindButton, &shuffleButton})
    {
        button->setButtonText ({});
        button->repaint();
    }

    addTrackButton.repaint();

    const auto text = palette[Palette::text];

    // An open field shows its box, so that it reads as a place to type.
    for (auto* field : {&levelField, &trackCountField})
    {
        field->setColour (juce::TextEditor::backgroundColourId, palette[Palette::background]);
        field->setColour (juce::TextEditor::outlineColourId, palette[Palette::outline]);
        field->setColour (juce::TextEditor::focusedOutlineColourId, text);
        field->setColour (juce::TextEditor::textColourId, text);
        field->setColour (juce::TextEditor::highlightedTextColourId, text);
        field->applyColourToAllText (text, true);
    }

    // The value a field opens with is selected, and shows so: typing replaces it.
    for (auto* field : {&levelField, &trackCountField})
        field->setColour (juce::TextEditor::highlightColourId, text.withAlpha ((juce::uint8) 51));

    exportPanel.refreshColours();
    blindTestPanel.refreshColours();
    resetConfirmation.refreshColours();
    timelineStrip.repaint();

    for (auto& lane : lanes)
        lane->repaint();
}

void QuenlarAudioProcessorEditor::showUpdatePanel()
{
    updatePanel.refreshColours();
    updatePanel.setVisible (true);
    updatePanel.toFront (true);
}
