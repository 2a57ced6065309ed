#include "EditorWindow.h"
#include "FakeDesktop.h"

#include "look/Palette.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace
{
/** Opens the main menu through the title and returns its window, or nullptr. */
juce::Component* openMainMenu (EditorWindow& window)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto before = desktop.getNumComponents();
    window.click (window.centreOf (window.editor().titleButton));

    if (! FakeDesktop::pumpUntil ([&]
                                  { return desktop.getNumComponents() > before; }))
        return nullptr;

    pumpMessages (50);
    return desktop.getComponent (desktop.getNumComponents() - 1);
}
} // namespace

TEST (MainMenuBorder, IsDrawnInTheWindowsOutlineColourUnderBothPalettes)
{
    for (const auto light : {true, false})
    {
        EditorWindow window ({light, 1.0f});
        auto* menu = openMainMenu (window);
        ASSERT_NE (menu, nullptr);

        const auto image = renderComponent (*menu);
        const auto& palette = light ? lightPalette : darkPalette;

        if (light)
            saveForInspection (image, "main-menu-border");

        const auto w = image.getWidth();
        const auto h = image.getHeight();
        EXPECT_EQ (image.getPixelAt (0, h / 2), palette[Palette::outline]) << light;
        EXPECT_EQ (image.getPixelAt (w - 1, h / 2), palette[Palette::outline]) << light;
        EXPECT_EQ (image.getPixelAt (w / 2, 0), palette[Palette::outline]) << light;
        EXPECT_EQ (image.getPixelAt (w / 2, h - 1), palette[Palette::outline]) << light;
        EXPECT_EQ (image.getPixelAt (w / 2, h - 2), palette[Palette::background]) << light;

        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        pumpMessages (50);
    }
}

TEST (HelpText, GoesWhenThePointerIsOutsideTheWindowWithoutAnEvent)
{
    EditorWindow window;
    auto& editor = window.editor();
    window.moveMouseTo (window.centreOf (editor.playButton));
    window.tick (31);
    ASSERT_TRUE (editor.infoOverlay.helpText.isNotEmpty());

    // As when a dialog takes the pointer: the window is told nothing, the pointer is elsewhere.
    juce::Desktop::setMousePosition (editor.getScreenBounds().getBottomRight() + juce::Point<int> (100, 100));
    window.tick();
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
    window.tick (40);
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
}

TEST (HelpText, GoesWhenAFileChooserCloses)
{
    auto& desktop = FakeDesktop::get();
    desktop.answerNextChooserWith ({});
    const auto callsBefore = desktop.chooserCalls().size();

    EditorWindow window;
    auto& editor = window.editor();
    auto& lane = window.lane (0);
    window.moveMouseTo (lane, {lane.getWidth() / 2, lane.getHeight() / 2});
    window.tick (31);
    ASSERT_TRUE (editor.infoOverlay.helpText.startsWith ("Track:"));

    lane.openFileChooser();
    EXPECT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return editor.infoOverlay.helpText.isEmpty(); }));
    EXPECT_EQ (desktop.chooserCalls().size(), callsBefore + 1);

    // Where the pointer still rests on the row, the text needs a whole rest to come back.
    window.tick (29);
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
}
