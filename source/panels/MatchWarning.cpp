/*
 * Shows an in-window question with two buttons, matchFirst and goOn, whose clicks, like Escape,
 * are only forwarded to the owner's callbacks; the component never hides itself. ask sets the
 * wording, restyles, shows and brings it to the front, and paint fits the text just above the
 * centred buttons.
 */
#include "panels/MatchWarning.h"

#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"

namespace
{
constexpr int buttonWidth = 190;
constexpr int buttonHeight = 29;
constexpr int buttonGap = 20;
constexpr int textMargin = 40;
} // namespace

MatchWarning::MatchWarning()
{
    for (auto* button : {&matchFirstButton, &goOnButton})
    {
        button->textHeight = 20.0f;
        button->highlightOnHover = true;
        addAndMakeVisible (*button);
    }

    matchFirstButton.onClick = [this]
    {
        if (onMatchFirst)
            onMatchFirst();
    };

    goOnButton.onClick = [this]
    {
        if (onGoOn)
            onGoOn();
    };

    // Keyboard focus is needed for Escape to reach keyPressed; ask's toFront (true) gives it that
    // focus.
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
}

void MatchWarning::ask (const juce::String& warningText, const juce::String& goOnText)
{
    text = warningText;
    goOnButton.setButtonText (goOnText);
    refreshColours();
    setVisible (true);
    toFront (true);
    repaint();
}

void MatchWarning::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    paintPanelBackdrop (g, width, getHeight(), "Loudness Differs");

    const auto bottom = matchFirstButton.getY() - 20;
    // The text occupies up to 100 pixels above the buttons but never starts above 56, below the
    // title; bottom justification keeps it right over the buttons.
    const auto top = std::max (56, bottom - 100);
    g.setColour ((*currentPalette)[Palette::text]);
    g.setFont (interfaceFont (20.0f));
    g.drawFittedText (text, juce::Rectangle<int> (textMargin, top, std::max (0, width - 2 * textMargin), std::max (0, bottom - top)),
                      juce::Justification::centredBottom, 4, 1.0f);
}

void MatchWarning::resized()
{
    // The pair is centred with goOn on the left: at a width of 600, left is 300 - 190 - 10 = 100
    // and the second button starts at 310.
    const auto left = getWidth() / 2 - buttonWidth - buttonGap / 2;
    const auto y = getHeight() / 2 + 10;
    goOnButton.setBounds (left, y, buttonWidth, buttonHeight);
    matchFirstButton.setBounds (left + buttonWidth + buttonGap, y, buttonWidth, buttonHeight);
}

bool MatchWarning::keyPressed (const juce::KeyPress& key)
{
    // Without onCancel, Escape is not consumed, so other key listeners still receive it.
    if (key == juce::KeyPress::escapeKey && onCancel)
    {
        onCancel();
        return true;
    }

    return false;
}

void MatchWarning::refreshColours()
{
    applyPanelActionButtonColours (matchFirstButton);
    applyPanelActionButtonColours (goOnButton);
}
