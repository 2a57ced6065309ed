/*
 * Shows the in-window Reset question: two buttons side by side just below the centre, a line of
 * text painted 60 pixels above them, and Return and Escape routed to the same callbacks as the
 * buttons. Each callback is checked at the moment it is used, so the owner may assign onConfirm
 * and onCancel after construction.
 */
#include "editor/ResetConfirmation.h"

#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"

namespace
{
constexpr int buttonWidth = 120;
constexpr int buttonHeight = 29;
constexpr int buttonGap = 20;
} // namespace

ResetConfirmation::ResetConfirmation()
{
    for (auto* button : {&resetButton, &cancelButton})
    {
        button->textHeight = 20.0f;
        button->highlightOnHover = true;
        addAndMakeVisible (*button);
    }

    resetButton.onClick = [this]
    {
        if (onConfirm)
            onConfirm();
    };

    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };

    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
}

void ResetConfirmation::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    paintPanelBackdrop (g, width, height, "Reset");

    // The text box is anchored to where resized put the buttons, and its height is clamped to
    // 0..40. Example: height 100 puts the buttons at y 60, so the text starts at y 0 with height
    // 40.
    const auto y = resetButton.getY() - 60;
    g.setColour ((*currentPalette)[Palette::text].withAlpha ((juce::uint8) 217));
    g.setFont (interfaceFont (20.0f));
    g.drawText ("Remove every track and start again?",
                juce::Rectangle<int> (0, y, width, std::min (40, std::max (0, height - y))),
                juce::Justification::centredTop, false);
}

void ResetConfirmation::resized()
{
    // Cancel goes left of centre and Reset right, with the 20-pixel gap centred. Example: width
    // 400 gives left 70 and Reset at 210, so the gap spans 190..210 around 200.
    const auto left = getWidth() / 2 - buttonWidth - buttonGap / 2;
    const auto y = getHeight() / 2 + 10;
    cancelButton.setBounds (left, y, buttonWidth, buttonHeight);
    resetButton.setBounds (left + buttonWidth + buttonGap, y, buttonWidth, buttonHeight);
}

bool ResetConfirmation::keyPressed (const juce::KeyPress& key)
{
    // When the matching callback is unset, the key returns false and passes on to other
    // components.
    if (key == juce::KeyPress::escapeKey && onCancel)
    {
        onCancel();
        return true;
    }

    if (key == juce::KeyPress::returnKey && onConfirm)
    {
        onConfirm();
        return true;
    }

    return false;
}

void ResetConfirmation::refreshColours()
{
    applyPanelActionButtonColours (resetButton);
    applyPanelActionButtonColours (cancelButton);
}
