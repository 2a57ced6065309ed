/*
 * Paints only the label, in the button's own colour, height and justification; hover and press
 * change nothing.
 */
#include "look/QnlTextButton.h"

#include "look/InterfaceFont.h"

QnlTextButton::QnlTextButton (const juce::String& buttonText)
    : juce::Button (buttonText)
{
}

void QnlTextButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (textColour);
    g.setFont (interfaceFont (fontHeight));
    g.drawText (getButtonText(), getLocalBounds().toFloat(), justification, true);
}
