#include "EditorWindow.h"
#include "FakeDesktop.h"
#include "PanelTestSupport.h"

#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace
{
juce::Rectangle<int> userAreaOf (juce::Component& component)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (component.getScreenBounds());
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

void fillTwoTracks (QuenlarAudioProcessor& processor)
{
    fillSlot (processor, 0, makeSine (2, 48000, 48000.0, 440.0, 0.5f), "first.wav");
    fillSlot (processor, 1, makeSine (2, 48000, 48000.0, 330.0, 0.5f), "second.wav");
}

/** The rows of an area of an image that hold anything clearly unlike the background. */
juce::Range<int> inkedRows (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int first = -1, last = -1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! nearlyEqual (image.getPixelAt (x, y), background, 40))
            {
                if (first < 0)
                    first = y;

                last = y;
                break;
            }

    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}
} // namespace

TEST (WindowZoom, AWindowGrownPastTheScreensEdgeMovesBackWithItsMenuButton)
{
    const PreferencesFileGuard preferences;
    EditorWindow window;
    auto& editor = window.editor();
    const auto screen = userAreaOf (editor);
    ASSERT_FALSE (screen.isEmpty());

    // Near the right edge, as a window left there at 100 % would be.
    editor.setTopLeftPosition (screen.getRight() - 800, screen.getY() + 60);
    pumpMessages (20);
    editor.setWindowZoom (2.0f);
    pumpMessages (20);
    window.snapshot ("zoom-fits-screen");

    EXPECT_EQ (editor.getWidth(), 1478);
    EXPECT_TRUE (screen.contains (editor.getScreenBounds())) << editor.getScreenBounds().toString();
    EXPECT_TRUE (screen.contains (editor.titleButton.getScreenBounds())) << "the menu button stays in reach";
}

TEST (WindowZoom, AZoomTooLargeForTheScreenIsLimitedToTheLargestThatFits)
{
    // A zoom of 3 is a usable preference, but three times the window is wider than the screen.
    const PreferencesFileGuard preferences;
    EditorWindow window ({true, 3.0f});
    auto& editor = window.editor();
    auto& processor = window.processor();
    const auto screen = userAreaOf (editor);
    ASSERT_GT (739 * 3, screen.getWidth());

    const auto check = [&] (const char* what)
    {
        EXPECT_LT (editor.windowZoom(), 3.0f) << what;
        EXPECT_LE (editor.getWidth(), screen.getWidth()) << what;
        EXPECT_LE (editor.getHeight(), screen.getHeight()) << what;
        EXPECT_EQ (editor.getWidth(), editor.preferredWidth()) << what;
        EXPECT_EQ (editor.getHeight(), editor.preferredHeight()) << what;
        EXPECT_FLOAT_EQ (processor.zoom(), 3.0f) << what << ": the chosen zoom is kept";
    };

    check ("two rows");
    window.snapshot ("zoom-limited-to-screen-two-rows");

    // Ten rows want more height: the zoom shrinks further to keep the window on the screen.
    const auto widthWithTwoRows = editor.getWidth();
    editor.setTrackCount (10);
    check ("ten rows");
    EXPECT_LT (editor.getWidth(), widthWithTwoRows);
    window.snapshot ("zoom-limited-to-screen-ten-rows");
}

TEST (WindowZoom, MenusGrowWithTheWindow)
{
    std::vector<int> heights;

    for (const auto zoom : {1.0f, 2.0f})
    {
        EditorWindow window ({true, zoom});
        auto* menu = openMainMenu (window);
        ASSERT_NE (menu, nullptr);
        const auto image = renderComponent (*menu);
        saveForInspection (image, zoom > 1.0f ? "main-menu-at-200" : "main-menu-at-100");
        heights.push_back (image.getHeight());

        EXPECT_FLOAT_EQ (window.editor().look.getPopupMenuFont().getHeight(), 20.0f * zoom);
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        pumpMessages (50);
    }

    EXPECT_NEAR ((double) heights[1] / (double) heights[0], 2.0, 0.1);
}

TEST (WindowZoom, TheBlindTestPanelGrowsWithTheWindow)
{
    std::vector<juce::Range<int>> rows;

    for (const auto zoom : {1.0f, 2.0f})
    {
        EditorWindow window ({true, zoom});
        auto& editor = window.editor();
        fillTwoTracks (window.processor());
        window.tick();
        editor.openBlindTest();
        ASSERT_TRUE (editor.blindTestPanel.isVisible());

        // The start page covers the window, whatever its zoom.
        EXPECT_EQ (editor.blindTestPanel.getBoundsInParent(), editor.getLocalBounds()) << zoom;

        const auto image = window.snapshot (zoom > 1.0f ? "blind-test-panel-at-200" : "blind-test-panel-at-100");
        // Inside the card's outline, which runs round the window's edges.
        const auto inside = editor.getLocalBounds().reduced (juce::roundToInt (6.0f * zoom));
        rows.push_back (inkedRows (image, inside, pixelAt (image, inside.getTopLeft())));

        // The page's buttons answer where they are drawn.
        window.click (window.centreOf (editor.blindTestPanel.preferenceButton));
        EXPECT_TRUE (editor.blindTestPanel.isTestRunning()) << zoom;
    }

    // From the title to the last line, everything on the page is twice as far down and tall.
    ASSERT_FALSE (rows[0].isEmpty());
    EXPECT_NEAR ((double) rows[1].getStart() / (double) rows[0].getStart(), 2.0, 0.15);
    EXPECT_NEAR ((double) rows[1].getEnd() / (double) rows[0].getEnd(), 2.0, 0.1);
}
