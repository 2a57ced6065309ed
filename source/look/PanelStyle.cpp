/*
 * Paints the shared panel backdrop and sets the colours of panel buttons, reading *currentPalette
 * at each call. After a palette change, the painter must run again and the buttons must go through
 * these setters again.
 */
#include "look/PanelStyle.h"

#include "look/InterfaceFont.h"
#include "look/Palette.h"

namespace
{
// Out of 255, so the dimming layer is about 85% opaque.
constexpr juce::uint8 backdropAlpha = 217;
constexpr float cornerSize = 4.0f;
} // namespace

void paintPanelBackdrop (juce::Graphics& g, int width, int height, const juce::String& title)
{
    const auto& palette = *currentPalette;
    const auto card = juce::Rectangle<int> (0, 0, width, height).toFloat();

    g.fillAll (palette[Palette::background].withAlpha (backdropAlpha));
    g.setColour (palette[Palette::background]);
    g.fillRoundedRectangle (card, cornerSize);
    g.setColour (palette[Palette::outline]);
    g.drawRoundedRectangle (card, cornerSize, 1.0f);

    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont (20.0f));
    // The title box starts 16 px down and is at most 40 px tall; on a panel 16 px tall or shorter
    // its height clamps to 0.
    g.drawText (title, juce::Rectangle<int> (0, 16, width, std::min (40, std::max (0, height - 16))),
                juce::Justification::centredTop, false);
}

void applyPanelCloseButtonColours (SimpleButton& button)
{
    const auto& palette = *currentPalette;
    button.onColour = palette[Palette::panelButtonOn];
    // With the off and outline colours transparent, only the label shows until the button is
    // pressed.
    button.offColour = juce::Colours::transparentBlack;
    button.outlineColour = juce::Colours::transparentBlack;
    button.textColour = palette[Palette::text];
    button.repaint();
}

void applyPanelActionButtonColours (SimpleButton& button)
{
    const auto& palette = *currentPalette;
    button.onColour = panelActionColour;
    button.offColour = juce::Colours::transparentBlack;
    button.outlineColour = palette[Palette::text];
    button.textColour = palette[Palette::text];
    button.hoverTextColour = panelActionTextColour;
    button.repaint();
}
