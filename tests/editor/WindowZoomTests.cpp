#include "EditorWindow.h"
#include "PanelTestSupport.h"

#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace
{
juce::Rectangle<int> userAreaOf (juce::Component& component)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (component.getScreenBounds());
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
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
        EXPECT_FLOAT_EQ (processor.getZoom(), 3.0f) << what << ": the chosen zoom is kept";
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
