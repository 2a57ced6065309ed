#include "editor/QuenlarAudioProcessorEditor.h"

#include <cmath>

namespace
{
/** Why an action waits for the end of a running blind test, short enough for the status box. */
juce::String reasonToWait (QuenlarAudioProcessorEditor::TestGuarded action)
{
    using Action = QuenlarAudioProcessorEditor::TestGuarded;

    switch (action)
    {
        case Action::exportFiles:
            return "No export during a blind test: it would name the letters";
        case Action::reveal:
            return "No Reveal during a blind test: it would name the letters";
        case Action::blindShuffle:
            return "Blind/Shuffle waits until the blind test ends";
        case Action::shuffle:
            return "Shuffle waits until the blind test ends: each round shuffles";
        case Action::loadTracks:
            return "No tracks can be loaded during a blind test";
        case Action::removeTracks:
            return "No tracks can be removed during a blind test";
        case Action::alignTracks:
            return "Align Tracks waits until the blind test ends";
        case Action::moveOffsets:
            return "Offsets stay as they are during a blind test";
        case Action::matchLoudness:
            return "Match LUFS stays as the blind test began until it ends";
    }

    return "Not during a blind test";
}
} // namespace

bool QuenlarAudioProcessorEditor::refusedDuringBlindTest (TestGuarded action)
{
    if (! processor.getBlindState().isTestRunning())
        return false;

    showRefusal (reasonToWait (action));
    return true;
}

void QuenlarAudioProcessorEditor::showRefusal (const juce::String& reason)
{
    refusalLine = reason;
    refusalHoldTicks = refusalHoldAfterAttempt;

    // Shown at once, not at the next tick; it only informs, so clicks go through it.
    statusOverlay.message = reason;
    statusOverlay.setInterceptsMouseClicks (false, false);
    statusOverlay.setVisible (true);
    statusOverlay.toFront (false);
    statusOverlay.repaint();
}

void QuenlarAudioProcessorEditor::openBlindTest()
{
    // A track landing in the middle of a test would change what its rounds compare.
    if (processor.getNumLoadedTracks() < 2 || blindTestPanel.isVisible() || processor.areTracksLoading())
        return;

    heightBeforeBlindTest = getHeight();
    blindTestPanel.refreshColours();
    blindTestPanel.open();
    blindTestPanel.setVisible (true);
    fitBlindTestPanel();
}

void QuenlarAudioProcessorEditor::closeBlindTest()
{
    blindTestPanel.setVisible (false);

    if (heightBeforeBlindTest > 0)
    {
        setSize (getWidth(), heightBeforeBlindTest);
        heightBeforeBlindTest = 0;
    }

    takeBackKeyboardFocus();
}

void QuenlarAudioProcessorEditor::fitBlindTestPanel()
{
    if (! blindTestPanel.isVisible())
        return;

    // The panel is laid out for the default window width and drawn scaled to the window's
    // zoom, so that its text grows with the window like everything else in it.
    const auto zoom = (float) getWidth() / (float) defaultWindowWidth;
    const auto scaledUp = [zoom] (int length)
    { return (int) std::ceil ((float) length * zoom); };

    // The strip starts where the add-track row would be, which stays out of reach during a
    // test: the tracks must not change while rounds are answered.
    const auto stripTop = lanes.empty() ? 0 : lanes.back()->getBottom() + scaled (22);
    const auto top = blindTestPanel.coversWindow() ? 0 : stripTop;
    const auto wanted = blindTestPanel.coversWindow() ? std::max (heightBeforeBlindTest, scaledUp (blindTestPanel.wantedHeight()))
                                                      : stripTop + scaledUp (blindTestPanel.wantedHeight());

    // A new height lays the window out again, which comes back here with the height in place;
    // a host that refuses the size still gets the panel placed in the window it has.
    if (getHeight() != wanted)
        setSize (getWidth(), wanted);

    if (zoom <= 0.0f)
        return;

    const auto unscaled = [zoom] (int length)
    { return juce::roundToInt ((float) length / zoom); };

    blindTestPanel.setTransform (juce::AffineTransform::scale (zoom));
    blindTestPanel.setBounds (0, unscaled (top), unscaled (getWidth()), std::max (0, unscaled (getHeight() - top)));
    blindTestPanel.toFront (false);
}

BlindState::TestRows QuenlarAudioProcessorEditor::shuffleRowsForBlindTest (juce::Random& random)
{
    processor.getBlindState().reshuffleKeepingRow (random);

    BlindState::TestRows rows;

    for (int row = 0; row < (int) lanes.size(); ++row)
    {
        const auto slot = slotForRow (row);

        // A track away being converted to the host's new rate is still the round's: it
        // plays again as soon as it is back.
        if (processor.getTrackSummary (slot).loaded || processor.isTrackConverting (slot))
        {
            rows.letters.add (juce::String::charToString ((juce::juce_wchar) ('A' + row)));
            rows.slots.push_back (slot);
        }
    }

    return rows;
}
