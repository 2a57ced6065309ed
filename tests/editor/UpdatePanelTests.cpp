/*
 * Tests of UpdatePanel on its own, built on a prepared processor with no window: button placement
 * and text sizes, colours taken from each palette, the layout of the drawn text, and what the two
 * buttons do. Bounds of 739 × 240 are set before checking placement or rendering. The colour test
 * must call refreshColours after each selectPalette, and PaletteGuard puts the palette back after
 * the test.
 */
#include "FakeDesktop.h"
#include "PanelTestSupport.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/ProcessorTestAccess.h"
#include "version/SiteAddress.h"
#include "panels/UpdatePanel.h"

#include <gtest/gtest.h>

TEST (UpdatePanel, PlacesItsButtons)
{
    auto processor = makePreparedProcessor();
    UpdatePanel panel (*processor);
    panel.setBounds (0, 0, 739, 240);

    // The close button ends 10 pixels from the right edge: 701 + 28 = 729 = 739 − 10. The download
    // button is centred: 299 + 140 / 2 = 369, next to 739 / 2 = 369.5.
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (701, 10, 28, 28));
    EXPECT_EQ (panel.downloadButton.getBounds(), juce::Rectangle<int> (299, 130, 140, 29));
    EXPECT_EQ (panel.closeButton.getButtonText(), "x");
    EXPECT_FLOAT_EQ (panel.closeButton.textHeight, 22.0f);
    EXPECT_EQ (panel.downloadButton.getButtonText(), "Download");
    EXPECT_FLOAT_EQ (panel.downloadButton.textHeight, 20.0f);
    EXPECT_TRUE (panel.downloadButton.highlightOnHover);
}

TEST (UpdatePanel, TakesButtonColoursFromTheCurrentPalette)
{
    const PaletteGuard guard;
    auto processor = makePreparedProcessor();
    UpdatePanel panel (*processor);

    for (const auto light : {true, false})
    {
        selectPalette (light);
        const auto& palette = light ? lightPalette : darkPalette;
        panel.refreshColours();

        EXPECT_EQ (panel.closeButton.onColour, palette[Palette::panelButtonOn]);
        EXPECT_TRUE (panel.closeButton.offColour.isTransparent());
        EXPECT_TRUE (panel.closeButton.outlineColour.isTransparent());
        EXPECT_EQ (panel.closeButton.textColour, palette[Palette::text]);
        // Unlike the other colours, the download button's fill is the same in both palettes.
        EXPECT_EQ (panel.downloadButton.onColour, juce::Colour (0xffb95d26));
        EXPECT_TRUE (panel.downloadButton.offColour.isTransparent());
        EXPECT_EQ (panel.downloadButton.outlineColour, palette[Palette::text]);
        EXPECT_EQ (panel.downloadButton.textColour, palette[Palette::text]);
        EXPECT_EQ (panel.downloadButton.hoverTextColour, panelActionTextColour);
    }
}

TEST (UpdatePanel, ShowsTheVersionAboveTheDownloadButton)
{
    auto processor = makePreparedProcessor();
    ProcessorTestAccess::setLatestVersion (*processor, "1.0.7");

    UpdatePanel panel (*processor);
    panel.setBounds (0, 0, 739, 240);
    panel.refreshColours();

    const auto image = renderComponent (panel);
    saveForInspection (image, "update-panel");

    const auto background = lightPalette[Palette::background];
    EXPECT_TRUE (hasInk (image, {0, 16, 739, 24}, background)) << "title";
    EXPECT_TRUE (hasInk (image, {0, 70, 739, 24}, background)) << "message";
    // The band between the title and the message holds only background.
    EXPECT_TRUE (isUniform (image, {20, 45, 699, 20}, background));
    // The outline's left edge is one pixel wide: there is ink at x = 0 and none at x = 1 on the
    // same row.
    EXPECT_TRUE (hasInk (image, {0, 120, 1, 1}, background)) << "outline";
    EXPECT_FALSE (hasInk (image, {1, 120, 1, 1}, background));

    // The message is centred: its ink spans about equally on both sides of the middle.
    int left = 739, right = 0;

    // Scans the message band pixel by pixel for the leftmost and rightmost ink.
    for (int y = 70; y < 94; ++y)
        for (int x = 0; x < 739; ++x)
            if (hasInk (image, {x, y, 1, 1}, background))
            {
                left = std::min (left, x);
                right = std::max (right, x);
            }

    // Centred ink gives left + right ≈ width. For example, ink from 200 to 539 sums to 739.
    EXPECT_NEAR (left + right, 739, 6);
}

TEST (UpdatePanel, CloseCallsOnCloseAndDownloadOpensTheDownloadPage)
{
    auto& desktop = FakeDesktop::get();
    const auto openedBefore = desktop.opened().size();

    auto processor = makePreparedProcessor();
    UpdatePanel panel (*processor);
    int closes = 0;

    // A click before onClose is set must do nothing, which is why closes counts only the second
    // click.
    clickButton (panel.closeButton);
    panel.onClose = [&]
    { ++closes; };
    clickButton (panel.closeButton);
    EXPECT_EQ (closes, 1);

    clickButton (panel.downloadButton);
    ASSERT_TRUE (desktop.waitUntilOpened (openedBefore + 1));
    // The download page opens on the product site host, and the panel is not closed by it.
    EXPECT_EQ (desktop.opened()[openedBefore], "https://" + productSiteHost() + "/download.html");
    EXPECT_EQ (closes, 1);
}
