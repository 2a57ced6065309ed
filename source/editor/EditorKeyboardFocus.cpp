#include "editor/QuenlarAudioProcessorEditor.h"

void QuenlarAudioProcessorEditor::keepKeyboardFocusOffControls()
{
    // A click on a control hands the keys to the window, as a click anywhere else does:
    // Space keeps toggling playback, and Return does not press the last control clicked
    // (the title would open the menu again).
    for (auto* control : std::initializer_list<juce::Component*>{&titleButton, &addTrackButton, &matchButton, &playButton,
                                                                 &stopButton, &previousButton, &nextButton, &blindButton,
                                                                 &shuffleButton})
        control->setWantsKeyboardFocus (false);
}

void QuenlarAudioProcessorEditor::takeBackKeyboardFocus()
{
    if (! isShowing())
        return;

    // A field being typed in, or an open panel that took the keys, keeps them.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        focused != nullptr && focused != this && isParentOf (focused) && focused->isShowing())
        return;

    // The question Reset asks answers Return and Escape itself.
    if (resetConfirmation.isVisible())
    {
        resetConfirmation.grabKeyboardFocus();
        return;
    }

    grabKeyboardFocus();
}
