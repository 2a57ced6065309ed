/*
 * Paints the help text at the bottom left in the palette's info colour, fitted to at most four
 * lines; it takes no clicks, so they reach the controls beneath.
 */
#include "editor/InfoOverlay.h"

#include "look/InterfaceFont.h"
#include "look/Palette.h"

namespace
{
constexpr int maximumLines = 4;
}

InfoOverlay::InfoOverlay()
{
    setInterceptsMouseClicks (false, false);
}

void InfoOverlay::paint (juce::Graphics& g)
{
    if (helpText.isEmpty())
        return;

    g.setColour ((*currentPalette)[Palette::infoText]);
    g.setFont (interfaceFont (textHeight));
    g.drawFittedText (helpText, getLocalBounds(), juce::Justification::bottomLeft, maximumLines, 0.0f);
}
