#include "look/QnlLook.h"

#include "look/InterfaceFont.h"
#include "look/Palette.h"

QnlLook::QnlLook()
    : typeface (interfaceTypeface())
{
    applyPalette();
}

void QnlLook::applyPalette()
{
    const auto& palette = *currentPalette;

    setColour (juce::ResizableWindow::backgroundColourId, palette[Palette::background]);
    setColour (juce::Label::textColourId, palette[Palette::text]);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::textColourId, palette[Palette::text]);
    setColour (juce::TextEditor::backgroundColourId, palette[Palette::fieldBackground]);
    setColour (juce::TextEditor::outlineColourId, palette[Palette::outline]);
    setColour (juce::TextEditor::highlightColourId, palette[Palette::text].withAlpha ((juce::uint8) 51));
    setColour (juce::PopupMenu::backgroundColourId, palette[Palette::background]);
    setColour (juce::PopupMenu::textColourId, palette[Palette::text]);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette[Palette::text]);
    setColour (juce::PopupMenu::highlightedTextColourId, palette[Palette::background]);
}

juce::Typeface::Ptr QnlLook::getTypefaceForFont (const juce::Font&)
{
    return typeface;
}

void QnlLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The border keeps the menu from reading as a piece cut out of the window under it.
    g.fillAll ((*currentPalette)[Palette::background]);
    g.setColour ((*currentPalette)[Palette::outline]);
    g.drawRect (0, 0, width, height, 1);
}

void QnlLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                 bool isSeparator, bool isActive, bool isHighlighted,
                                 bool isTicked, bool hasSubMenu,
                                 const juce::String& text, const juce::String&,
                                 const juce::Drawable*, const juce::Colour*)
{
    // Every length is a length at the default window size, grown with the window's zoom.
    const auto z = [this] (int length)
    { return juce::roundToInt ((float) length * menuScale); };

    if (isSeparator)
    {
        g.setColour ((*currentPalette)[Palette::outline].withAlpha ((juce::uint8) 51));
        g.fillRect (juce::Rectangle<float> ((float) (area.getX() + z (10)),
                                            (float) (area.getY() + area.getHeight() / 2) - 0.5f,
                                            (float) (area.getWidth() - 2 * z (10)),
                                            std::max (1.0f, menuScale)));
        return;
    }

    const auto background = findColour (isHighlighted ? juce::PopupMenu::highlightedBackgroundColourId
                                                       : juce::PopupMenu::backgroundColourId);
    auto foreground = findColour (isHighlighted ? juce::PopupMenu::highlightedTextColourId
                                                : juce::PopupMenu::textColourId);

    if (! isActive)
        foreground = foreground.withAlpha ((juce::uint8) 128);

    g.setColour (background);
    g.fillRect (area);

    // The framework lays the items out across the menu's whole width, over the sides of the
    // border that drawPopupMenuBackground draws, so each item redraws its piece of them.
    g.setColour ((*currentPalette)[Palette::outline]);
    g.fillRect (area.withWidth (1));
    g.fillRect (area.withLeft (area.getRight() - 1));

    g.setColour (foreground);
    g.setFont (getPopupMenuFont());

    const auto textWidth = std::max (0, std::max (0, area.getWidth() - z (20)) - z (15));
    g.drawText (text, area.getX() + z (20), area.getY(), textWidth, area.getHeight(),
                juce::Justification::centredLeft, true);

    if (isTicked)
        g.fillRect (area.getX() + z (8), area.getY() + area.getHeight() / 2 - z (3), z (6), z (6));

    if (hasSubMenu)
    {
        juce::Path arrow;
        arrow.addTriangle (0.0f, 0.0f, 0.0f, 10.0f * menuScale, 6.0f * menuScale, 5.0f * menuScale);
        g.fillPath (arrow, juce::AffineTransform::translation ((float) (area.getX() + area.getWidth() - z (15)),
                                                               (float) (area.getY() + area.getHeight() / 2 - z (5))));
    }
}

juce::Font QnlLook::getPopupMenuFont()
{
    return interfaceFont (20.0f * menuScale);
}

void QnlLook::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                         int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);

    // Text items follow the font; a separator's fixed room grows with the zoom as well.
    if (isSeparator && standardMenuItemHeight <= 0)
    {
        idealWidth = juce::roundToInt ((float) idealWidth * menuScale);
        idealHeight = juce::roundToInt ((float) idealHeight * menuScale);
    }
}

bool QnlLook::shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&)
{
    // menuScale already gives every menu the window's zoom; a menu opened from a scaled panel
    // would otherwise be scaled twice.
    return false;
}

void QnlLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // As the framework draws it, but in the window's typeface: the framework's own font
    // lookup asks the process-wide look and feel, not the one installed on the window.
    const auto fontSize = std::min (15.0f, (float) button.getHeight() * 0.75f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (interfaceFont (fontSize));

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickWidth) + 10).withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

juce::Font QnlLook::getLabelFont (juce::Label&)
{
    return interfaceFont (16.0f);
}

void QnlLook::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path&, juce::Image&)
{
    g.setColour ((*currentPalette)[Palette::background]);
    g.fillRect (box.getLocalBounds());
}
