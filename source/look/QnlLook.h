#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window's look and feel: Jost for every font, flat palette-coloured popup menus and
    call-out boxes. The editor installs one on itself, so every child inherits it. */
class QnlLook : public juce::LookAndFeel_V4
{
public:
    QnlLook();

    /** Copies the current palette into the framework colour ids this look uses. */
    void applyPalette();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options& options) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g,
                                   const juce::Path& path, juce::Image& cachedImage) override;

    juce::Typeface::Ptr typeface;

    /** How much larger than at the default window size popup menus are drawn: the window's
        zoom, which the window sets whenever its size changes. */
    float menuScale = 1.0f;
};
