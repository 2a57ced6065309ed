#include "look/Contrast.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"

#include <gtest/gtest.h>

namespace
{
constexpr double textMinimum = 4.5;
constexpr double markMinimum = 3.0;

struct Pair
{
    const char* what;
    Palette::Entry foreground;
    Palette::Entry background;
    double minimum;
};
} // namespace

TEST (PaletteContrast, TextAndMarksStandOutFromWhatTheyAreDrawnOn)
{
    // What the window draws on what, under both palettes. The transport buttons are filled
    // with entry 4 under the light palette and entry 13 under the dark one.
    const std::vector<Pair> light{
        {"text on the window", Palette::text, Palette::background, textMinimum},
        {"help text on the window", Palette::infoText, Palette::background, textMinimum},
        {"title on the window", Palette::titleText, Palette::background, textMinimum},
        {"status box text on its inverted box", Palette::background, Palette::text, textMinimum},
        {"selection box, playhead and play button", Palette::accent, Palette::background, markMinimum},
        {"Match LUFS box when on", Palette::matchOn, Palette::background, markMinimum},
        {"Blind box when on", Palette::blindOn, Palette::background, markMinimum},
        {"Shuffle box", Palette::shuffleFill, Palette::background, markMinimum},
        {"transport buttons", Palette::transportFill, Palette::background, markMinimum},
        {"previous and next arrows on their buttons", Palette::transportMark, Palette::transportFill, markMinimum},
        {"outlines of lanes, fields and panels", Palette::outline, Palette::background, markMinimum},
    };

    const std::vector<Pair> dark{
        {"text on the window", Palette::text, Palette::background, textMinimum},
        {"help text on the window", Palette::infoText, Palette::background, textMinimum},
        {"title on the window", Palette::titleText, Palette::background, textMinimum},
        {"status box text on its inverted box", Palette::background, Palette::text, textMinimum},
        {"selection box, playhead and play button", Palette::accent, Palette::background, markMinimum},
        {"Match LUFS box when on", Palette::matchOn, Palette::background, markMinimum},
        {"Blind box when on", Palette::blindOn, Palette::background, markMinimum},
        {"Shuffle box when on", Palette::shuffleFill, Palette::background, markMinimum},
        {"previous and next arrows on their buttons", Palette::transportMark, Palette::toggleOff, markMinimum},
        {"transport buttons, and Match and Blind when off", Palette::toggleOff, Palette::background, markMinimum},
        {"stop button", Palette::stopFill, Palette::background, markMinimum},
        {"add-track button", Palette::addTrackFill, Palette::background, markMinimum},
        {"outlines of lanes, fields and panels", Palette::outline, Palette::background, markMinimum},
    };

    for (const auto& [palette, pairs, name] : {std::tuple (&lightPalette, &light, "light"), std::tuple (&darkPalette, &dark, "dark")})
    {
        for (const auto& pair : *pairs)
        {
            const auto ratio = contrastRatio ((*palette)[pair.foreground], (*palette)[pair.background]);
            EXPECT_GE (ratio, pair.minimum) << name << ": " << pair.what << " is " << ratio << ":1";
        }
    }
}

TEST (PaletteContrast, PanelActionLabelsReadOnTheirOrange)
{
    // A hovered or chosen action button shows its label on the orange under both palettes.
    EXPECT_GE (contrastRatio (panelActionTextColour, panelActionColour), textMinimum);
}

TEST (PaletteContrast, LabelsInsideFilledBoxesTakeBlackOrWhiteWhicheverReadsBetter)
{
    // Either of the two reads at 4.5:1 at least on any fill, as long as the better one is
    // taken: the panels' orange and the light accent take black, the dark grey of the boxes
    // white, where the window's own text colours would not reach 4.5:1.
    const std::vector<std::pair<juce::Colour, juce::Colour>> cases{
        {juce::Colours::white, juce::Colours::black},
        {juce::Colours::black, juce::Colours::white},
        {panelActionColour, juce::Colours::black},
        {darkPalette[Palette::accent], juce::Colours::black},
        {darkPalette[Palette::toggleOff], juce::Colours::white},
        {lightPalette[Palette::text], juce::Colours::white},
    };

    for (const auto& [fill, expected] : cases)
    {
        EXPECT_EQ (labelColourOn (fill), expected) << fill.toDisplayString (false);
        EXPECT_GE (contrastRatio (labelColourOn (fill), fill), textMinimum) << fill.toDisplayString (false);
    }

    EXPECT_LT (contrastRatio (darkPalette[Palette::text], darkPalette[Palette::toggleOff]), textMinimum);
    EXPECT_LT (contrastRatio (lightPalette[Palette::text], lightPalette[Palette::accent]), textMinimum);
}

TEST (PaletteContrast, RatiosFollowTheWcagFormula)
{
    // Known ratios: black on white is 21:1, a colour on itself 1:1, and the mid grey that
    // WCAG examples use (#777777) about 4.48:1 on white.
    EXPECT_NEAR (contrastRatio (juce::Colours::black, juce::Colours::white), 21.0, 1.0e-9);
    EXPECT_NEAR (contrastRatio (juce::Colour (0xff2b2b2b), juce::Colour (0xff2b2b2b)), 1.0, 1.0e-9);
    EXPECT_NEAR (contrastRatio (juce::Colour (0xff777777), juce::Colours::white), 4.48, 0.01);
    EXPECT_NEAR (contrastRatio (juce::Colours::white, juce::Colour (0xff777777)), 4.48, 0.01);
}
