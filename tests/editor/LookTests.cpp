/*
 * Checks the shared look. It covers switching between the light and dark palettes and the
 * interface font. It covers how SimpleButton paints toggles, flashes, disabled boxes and
 * triangles, and how it handles clicks. It covers how QnlLook draws popup items and maps palette
 * colours onto framework colour ids, and that QnlTextButton draws only its text. Tests that switch
 * the global palette hold a PaletteGuard, so the light palette is selected again when they end.
 * renderOnBackground paints a component over a solid colour so that pixels can be compared
 * exactly.
 */
#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "look/QnlLook.h"
#include "look/QnlTextButton.h"
#include "look/SimpleButton.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace
{
/** Restores the light palette after a test that switches it. */
struct PaletteGuard
{
    ~PaletteGuard() { selectPalette (true); }
};

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

/** A toggle box as the window's Match LUFS box is coloured, 40 x 20. */
std::unique_ptr<SimpleButton> toggleBox()
{
    // The toggle state changes only when set explicitly, not on a click. At 40 × 20, (20, 10) is
    // the centre, (0, 10) the left edge and (20, 0) the top edge.
    auto button = std::make_unique<SimpleButton> ("");
    button->setClickingTogglesState (false);
    button->setBounds (0, 0, 40, 20);
    // The colours are read from the palette current at creation, so tests select a palette before
    // calling this.
    button->onColour = (*currentPalette)[Palette::matchOn];
    button->offColour = (*currentPalette)[Palette::toggleOff];
    button->outlineColour = (*currentPalette)[Palette::buttonOutline];
    return button;
}

/** Colours equal up to the rounding of blending. */
bool nearlyEqual (juce::Colour a, juce::Colour b)
{
    // Each channel, alpha included, may differ by at most 2.
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
        && std::abs (a.getBlue() - b.getBlue()) <= 2 && std::abs (a.getAlpha() - b.getAlpha()) <= 2;
}

juce::Image renderOnBackground (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (Palette, SwitchesByIdentity)
{
    const PaletteGuard guard;
    // false selects the dark palette and true the light one.
    selectPalette (false);
    EXPECT_TRUE (isDarkPaletteCurrent());
    EXPECT_EQ ((*currentPalette)[Palette::accent], juce::Colour (0xffcc8452));

    selectPalette (true);
    EXPECT_FALSE (isDarkPaletteCurrent());
    EXPECT_EQ ((*currentPalette)[Palette::accent], juce::Colour (0xffb95d26));
    // These two transparent entries explain why a light off toggle shows only its outline while a
    // dark one is filled without one.
    EXPECT_TRUE (lightPalette[Palette::toggleOff].isTransparent());
    EXPECT_TRUE (darkPalette[Palette::buttonOutline].isTransparent());
}

TEST (InterfaceFont, IsTheEmbeddedJostAtTheAskedHeight)
{
    const auto font = interfaceFont (20.0f);
    EXPECT_EQ (font.getTypefacePtr()->getName(), "Jost");
    EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.019f);
    // Two calls return the same typeface pointer.
    EXPECT_EQ (interfaceTypeface().get(), interfaceTypeface().get());
}

TEST (SimpleButton, LightOffToggleShowsOnlyItsOutline)
{
    const PaletteGuard guard;
    selectPalette (true);
    auto button = toggleBox();
    const auto image = renderOnBackground (*button, lightPalette[Palette::background]);
    saveForInspection (image, "look-light-off-toggle");

    EXPECT_EQ (pixel (image, 0, 10), lightPalette[Palette::buttonOutline]);
    EXPECT_EQ (pixel (image, 20, 0), lightPalette[Palette::buttonOutline]);
    // The centre shows the background through the transparent off colour.
    EXPECT_EQ (pixel (image, 20, 10), lightPalette[Palette::background]);
}

TEST (SimpleButton, DarkOffToggleIsFilledWithoutOutline)
{
    const PaletteGuard guard;
    selectPalette (false);
    auto button = toggleBox();
    const auto image = renderOnBackground (*button, darkPalette[Palette::background]);
    saveForInspection (image, "look-dark-off-toggle");

    // The left edge shows the fill rather than an outline, because the dark outline is
    // transparent.
    EXPECT_EQ (pixel (image, 0, 10), darkPalette[Palette::toggleOff]);
    EXPECT_EQ (pixel (image, 20, 10), darkPalette[Palette::toggleOff]);
}

TEST (SimpleButton, OnToggleIsFilledWithItsOnColour)
{
    auto button = toggleBox();
    button->setToggleState (true, juce::dontSendNotification);
    const auto image = renderOnBackground (*button, lightPalette[Palette::background]);
    EXPECT_EQ (pixel (image, 20, 10), lightPalette[Palette::matchOn]);
}

TEST (SimpleButton, ForceOffWinsOverToggleAndKeepsAPendingFlash)
{
    auto button = toggleBox();
    button->offColour = juce::Colour (0xff123456);
    button->setToggleState (true, juce::dontSendNotification);
    // forceOff paints the off colour despite the toggle being on, and the paint leaves the flash
    // countdown untouched.
    button->forceOff = true;
    button->flashColour = juce::Colour (0xff9a9a9a);
    button->flashCountdown = 4;

    const auto image = renderOnBackground (*button, juce::Colours::white);
    EXPECT_EQ (pixel (image, 20, 10), juce::Colour (0xff123456));
    EXPECT_EQ (button->flashCountdown, 4);
}

TEST (SimpleButton, FlashLastsExactlyItsNumberOfPaints)
{
    auto button = toggleBox();
    button->offColour = juce::Colour (0xff123456);
    button->flashColour = juce::Colour (0xff9a9a9a);
    button->flashCountdown = 4;

    // Over six paints, the first four show the flash colour and the rest show the off colour.
    for (int paint = 0; paint < 6; ++paint)
    {
        const auto image = renderOnBackground (*button, juce::Colours::white);
        EXPECT_EQ (pixel (image, 20, 10), paint < 4 ? juce::Colour (0xff9a9a9a) : juce::Colour (0xff123456)) << paint;
    }
}

TEST (SimpleButton, DisabledTriangleWithoutTextDrawsNothing)
{
    SimpleButton play ("");
    play.triangle = true;
    play.offColour = juce::Colours::red;
    play.setBounds (0, 0, 16, 18);
    play.setEnabled (false);

    const auto image = renderOnBackground (play, juce::Colours::white);

    // All 288 pixels must stay white.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ (pixel (image, x, y), juce::Colours::white) << x << "," << y;
}

TEST (SimpleButton, DisabledBoxIsTranslucentGrey)
{
    SimpleButton box ("");
    box.offColour = juce::Colours::red;
    box.setBounds (0, 0, 20, 20);
    box.setEnabled (false);

    const auto image = renderOnBackground (box, juce::Colours::white);
    // The expected pixel is white under grey with alpha 0x73.
    EXPECT_EQ (pixel (image, 10, 10), juce::Colours::white.overlaidWith (juce::Colour (0x739a9a9a)));
}

TEST (SimpleButton, TriangleFillsOnlyThePlayShape)
{
    SimpleButton play ("");
    play.triangle = true;
    play.offColour = juce::Colours::red;
    play.setBounds (0, 0, 16, 18);

    const auto image = renderOnBackground (play, juce::Colours::white);
    // The shape points right: the left middle is filled, while the top-right and bottom-right
    // corners are left white.
    EXPECT_EQ (pixel (image, 2, 9), juce::Colours::red);
    EXPECT_EQ (pixel (image, 14, 1), juce::Colours::white);
    EXPECT_EQ (pixel (image, 14, 16), juce::Colours::white);
}

TEST (SimpleButton, RightClickDoesNotClickButLeftClickDoes)
{
    SimpleButton button ("");
    button.setBounds (0, 0, 20, 20);
    button.setVisible (true);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    clickAt (button, { 5, 5 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (clicks, 0);

    clickAt (button, { 5, 5 });
    EXPECT_EQ (clicks, 1);
}

TEST (SimpleButton, DoubleClickCallsItsHandler)
{
    SimpleButton button ("");
    int doubleClicks = 0;
    button.onDoubleClick = [&] { ++doubleClicks; };
    // mouseDoubleClick is called directly with a click count of 2, with no window involved.
    button.mouseDoubleClick (mouseEventAt (button, { 1, 1 }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (doubleClicks, 1);
}

TEST (SimpleButton, HoverTextColourWinsWhileHighlighted)
{
    SimpleButton button ("Export");
    button.setBounds (0, 0, 140, 29);
    button.textHeight = 20.0f;
    button.highlightOnHover = true;
    button.onColour = juce::Colour (0xffb95d26);
    button.offColour = juce::Colours::transparentBlack;
    button.outlineColour = juce::Colours::black;
    button.textColour = juce::Colours::black;
    button.hoverTextColour = juce::Colours::white;

    juce::Image image (juce::Image::ARGB, 140, 29, true);
    juce::Graphics g (image);
    // The button is painted highlighted and not pressed.
    button.paintButton (g, true, false);

    int lightPixels = 0, darkPixels = 0;

    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 140; ++x)
        {
            const auto colour = image.getPixelAt (x, y);
            // Transparent black has zero brightness, so a count of no dark pixels also rules out
            // any part left unpainted, as well as black text.
            lightPixels += colour.getBrightness() > 0.9f ? 1 : 0;
            darkPixels += colour.getBrightness() < 0.2f ? 1 : 0;
        }

    EXPECT_EQ (pixel (image, 2, 2), juce::Colour (0xffb95d26));
    EXPECT_GT (lightPixels, 20);
    EXPECT_EQ (darkPixels, 0);
}

TEST (QnlLook, NarrowPopupItemStillDrawsTickAndArrow)
{
    const PaletteGuard guard;
    selectPalette (true);
    QnlLook look;
    juce::Image image (juce::Image::ARGB, 30, 24, true);
    juce::Graphics g (image);
    // The 30-pixel item is a non-separator, active, unhighlighted, ticked item with a submenu, so
    // the tick and arrow must fit in the narrow width.
    look.drawPopupMenuItem (g, { 0, 0, 30, 24 }, false, true, false, true, true, "Window Size", {}, nullptr, nullptr);

    const auto text = lightPalette[Palette::text];
    EXPECT_EQ (image.getPixelAt (10, 11), text);                 // tick square at (8, 9) 6 x 6
    EXPECT_EQ (image.getPixelAt (16, 12), text);                 // arrow from x = 15
    EXPECT_EQ (image.getPixelAt (1, 1), lightPalette[Palette::background]);
}

TEST (QnlLook, InactiveHighlightedItemIsInvertedAndFaded)
{
    const PaletteGuard guard;
    selectPalette (true);
    QnlLook look;
    juce::Image image (juce::Image::ARGB, 200, 24, true);
    juce::Graphics g (image);
    // The item is inactive, highlighted and ticked. Highlighting swaps text and background, and
    // being inactive halves the foreground's alpha to 128.
    look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, false, true, true, false, "Export", {}, nullptr, nullptr);

    const auto background = lightPalette[Palette::text];
    const auto foreground = lightPalette[Palette::background].withAlpha ((juce::uint8) 128);
    EXPECT_EQ (image.getPixelAt (199, 1), background);
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (10, 11), background.overlaidWith (foreground)));
}

TEST (QnlLook, SeparatorIsAFaintLineInsetByTen)
{
    const PaletteGuard guard;
    selectPalette (true);
    QnlLook look;
    juce::Image image (juce::Image::ARGB, 100, 10, true);
    juce::Graphics g (image);
    look.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);

    // The separator line is inset 10 pixels from each side, so x 5 and x 95 stay transparent while
    // x 50 on row 4 is drawn.
    EXPECT_TRUE (image.getPixelAt (5, 4).isTransparent());
    EXPECT_FALSE (image.getPixelAt (50, 4).isTransparent());
    EXPECT_TRUE (image.getPixelAt (95, 4).isTransparent());
}

TEST (QnlLook, AppliesThePaletteToFrameworkColours)
{
    const PaletteGuard guard;
    selectPalette (false);
    QnlLook look;
    // In the dark palette, highlighted popup items invert text and background, and text selection
    // uses the text colour at alpha 51.
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), darkPalette[Palette::text]);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), darkPalette[Palette::background]);
    EXPECT_EQ (look.findColour (juce::TextEditor::highlightColourId), darkPalette[Palette::text].withAlpha ((juce::uint8) 51));
    EXPECT_EQ (look.getPopupMenuFont().getHeight(), 20.0f);
}

TEST (QnlTextButton, DrawsOnlyItsText)
{
    QnlTextButton title ("QUENLAR");
    title.setBounds (0, 0, 260, 25);
    title.fontHeight = 20.75f;
    title.textColour = juce::Colours::black;
    title.justification = juce::Justification::centredRight;

    const auto image = renderOnBackground (title, juce::Colours::white);
    saveForInspection (image, "look-title");

    int inkLeft = 0, inkRight = 0;

    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 260; ++x)
            if (image.getPixelAt (x, y) != juce::Colours::white)
                ++(x < 130 ? inkLeft : inkRight);

    EXPECT_EQ (inkLeft, 0);
    EXPECT_GT (inkRight, 50);
}
