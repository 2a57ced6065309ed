/*
 * Tests the main menu's commands end to end through a real editor in an EditorWindow. Each test
 * makes a MenuWindow and triggers an item in one of two ways: choose runs the item's own action
 * and then passes its id to handleMainMenuResult, as the popup would, or the test calls
 * handleMainMenuResult with a MainMenuItem id directly. The test then checks processor state,
 * saved preferences, the editor's size and which panels are showing. The last tests open the real
 * popup with a click on the title, drive it with key presses on the menu's peer, and check that
 * keyboard focus comes back to the editor afterwards.
 */
#include "EditorWindow.h"
#include "FakeDesktop.h"
#include "PanelTestSupport.h"
#include "editor/MainMenu.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"
#include "version/SiteAddress.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** A window whose processor counts as already checked for updates, so that its ticks
    never reach out to the real web site. */
struct MenuWindow
{
    // The preferences member is declared before window, so the guard is constructed before the
    // window and destroyed after it.
    MenuWindow()
    {
        ProcessorTestAccess::setUpdateCheckStarted (window.processor(), true);
    }

    QuenlarAudioProcessor& processor() { return window.processor(); }
    QuenlarAudioProcessorEditor& editor() { return window.editor(); }

    /** The saved attribute, or "none" when the file or the attribute is missing. */
    juce::String saved (const juce::String& attribute) const
    {
        // A null root means there is no saved file, and a missing attribute also reads as "none",
        // so a test can tell "never written" apart from "0".
        const auto root = preferences.saved();
        return root != nullptr ? root->getStringAttribute (attribute, "none") : juce::String ("none");
    }

    /** Chooses an item with an action of its own, by its text, as the menu would. */
    void choose (const juce::String& text)
    {
        // The menu is rebuilt on every call, so item texts, ticks and enablement reflect the
        // editor's current state rather than a stale copy.
        const auto menu = buildMainMenuFor (editor());

        // The iterator searches recursively, so the Window Size submenu's items such as "125%" can
        // be chosen by text as well.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            if (it.getItem().text == text)
            {
                // ASSERT_TRUE returns from this void function on failure, so an item without an
                // action is reported and never run.
                ASSERT_TRUE (it.getItem().action != nullptr) << text;
                it.getItem().action();
                // The result is passed after the action has run, so both the action and the id
                // handler take part, as they would from the real popup.
                editor().handleMainMenuResult (it.getItem().itemID);
                return;
            }
        }

        // This line is reached only when no item in the menu or its submenus has exactly this
        // text.
        FAIL() << "no item " << text;
    }

    PreferencesFileGuard preferences;
    EditorWindow window;
};

// Each slot gets the same sine buffer and a stored name built from its slot number, for example
// slot 2 becomes "track2.wav". The export test relies on this to map written files back to slots.
void fillTracks (QuenlarAudioProcessor& processor, std::initializer_list<int> slots)
{
    for (int slot : slots)
        fillSlot (processor, slot, makeSine (2, 4800, 48000.0, 440.0, 0.5f), "track" + juce::String (slot) + ".wav");
}
} // namespace

TEST (MainMenuCommands, TitleOpensTheMenuInTheWindowsLookAndADismissedMenuDoesNothing)
{
    MenuWindow window;
    auto& desktop = juce::Desktop::getInstance();
    // The component count is taken before the click, so the popup can be recognised as the desktop
    // component added afterwards.
    const auto before = desktop.getNumComponents();

    window.window.click (window.window.centreOf (window.editor().titleButton));
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return desktop.getNumComponents() > before; }));

    // The popup is taken as the most recently added desktop component, the one at the highest
    // index.
    auto* menuWindow = desktop.getComponent (desktop.getNumComponents() - 1);
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_EQ (&menuWindow->getLookAndFeel(), &window.editor().look);
    pumpMessages (50);
    const auto image = renderComponent (*menuWindow);
    saveForInspection (image, "main-menu");
    // The pixel near the bottom centre should be the light palette background, which shows the
    // popup is painted with the editor's look rather than the framework's default.
    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 2), lightPalette[Palette::background]);

    // This returns true only if a menu was still open. Dismissing it must run no command, so none
    // of the three panels may appear.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (50);
    EXPECT_FALSE (window.editor().exportPanel.isVisible());
    EXPECT_FALSE (window.editor().decodePanel.isVisible());
    EXPECT_FALSE (window.editor().updatePanel.isVisible());
}

TEST (MainMenuCommands, PlayFromStartTogglesAndIsRememberedForTheNextStart)
{
    MenuWindow window;
    auto& processor = window.processor();
    // Play from Start is on by default. Toggling it writes the preferences file.
    ASSERT_TRUE (processor.playFromStart());

    window.choose ("Play from Start");
    EXPECT_FALSE (processor.playFromStart());
    ASSERT_TRUE (window.preferences.file().existsAsFile());
    // A freshly constructed processor reads the saved preference, so it starts the way this
    // instance was left.
    EXPECT_FALSE (QuenlarAudioProcessor().playFromStart()) << "a new instance starts as this one was left";

    window.choose ("Play from Start");
    EXPECT_TRUE (processor.playFromStart());
    EXPECT_TRUE (QuenlarAudioProcessor().playFromStart());
}

TEST (MainMenuCommands, FollowHostTransportTogglesAndIsSavedWithTheSessionNotThePreferences)
{
    MenuWindow window;
    auto& processor = window.processor();
    ASSERT_FALSE (processor.isFollowingHostTransport());

    window.choose ("Follow Host Transport");
    EXPECT_TRUE (processor.isFollowingHostTransport());
    EXPECT_TRUE (processor.getSessionState().followHostTransport);
    // The setting lives in the session state, so toggling it must not create a preferences file.
    EXPECT_FALSE (window.preferences.file().exists()) << "not a saved preference";

    window.choose ("Follow Host Transport");
    EXPECT_FALSE (processor.isFollowingHostTransport());
}

TEST (MainMenuCommands, StartAtHostPositionHereTakesTheHostsLastPosition)
{
    // The play head always reports the same position of 123456 samples, so the stored start
    // position can be compared exactly.
    struct StandingHost : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (123456);
            return info;
        }
    } host;

    MenuWindow window;
    auto& processor = window.processor();
    processor.setPlayHead (&host);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    // A block has to be processed so that the processor reads and records the host's position from
    // the play head.
    processor.processBlock (block, midi);

    // Following is switched on first, because Start at Host Position Here is enabled only while
    // the processor follows the host.
    window.choose ("Follow Host Transport");
    window.choose ("Start at Host Position Here");
    EXPECT_EQ (processor.getHostStartPosition(), 123456);
    EXPECT_EQ (processor.getSessionState().hostStartPosition, 123456);
    processor.setPlayHead (nullptr);
}

TEST (MainMenuCommands, HideInfoViewEmptiesTheShownHelpText)
{
    MenuWindow window;
    auto& processor = window.processor();
    auto& info = window.editor().infoOverlay;
    // Some help text is set by hand so the test can see that hiding the view empties it.
    info.helpText = "Previous Track";

    window.choose ("Hide Info View");
    EXPECT_TRUE (processor.hideInfo());
    EXPECT_TRUE (info.helpText.isEmpty());
    EXPECT_EQ (window.saved ("uiHideInfo"), "1");

    window.choose ("Hide Info View");
    EXPECT_FALSE (processor.hideInfo());
    EXPECT_EQ (window.saved ("uiHideInfo"), "0");
}

TEST (MainMenuCommands, HideWaveformsReachesTheLanesOnTheNextTick)
{
    MenuWindow window;
    // The starting state is read rather than assumed, so the test holds whichever way the default
    // is set.
    const auto before = window.processor().hideWaveforms();

    window.choose ("Hide Waveforms");
    EXPECT_EQ (window.processor().hideWaveforms(), !before);
    // The saved attribute records whether waveforms are shown, the opposite of the hidden flag.
    // After the toggle, hidden is !before, so the saved value is "1" exactly when before was true.
    EXPECT_EQ (window.saved ("uiShowWaveforms"), before ? "1" : "0");
    // The flag reaches the lanes only on a tick, so the lane is checked after window.tick().
    window.window.tick();
    EXPECT_EQ (window.window.lane (0).hideWaveform, !before);
}

TEST (MainMenuCommands, WindowSizesSetTheZoomAndResize)
{
    // The cases are listed out of order so that every choice changes the size. The sizes follow
    // the 100% size of 739 by 240 scaled by the zoom, for example a height of 240 × 1.25 = 300.
    const struct
    {
        const char* item;
        float zoom;
        int width, height;
        const char* saved;
    } cases[] = {
        {"125%", 1.25f, 924, 300, "1.25"},
        {"150%", 1.5f, 1108, 360, "1.5"},
        {"75%", 0.75f, 554, 180, "0.75"},
        {"200%", 2.0f, 1478, 480, "2.0"},
        {"100%", 1.0f, 739, 240, "1.0"},
    };

    MenuWindow window;

    for (const auto& c : cases)
    {
        window.choose (c.item);
        EXPECT_FLOAT_EQ (window.processor().zoom(), c.zoom) << c.item;
        EXPECT_EQ (window.editor().getWidth(), c.width) << c.item;
        EXPECT_EQ (window.editor().getHeight(), c.height) << c.item;
        // With only the default lanes, the editor's height must match preferredHeight at every
        // zoom.
        EXPECT_EQ (window.editor().getHeight(), window.editor().preferredHeight()) << c.item;
        EXPECT_EQ (window.saved ("uiZoom"), c.saved) << c.item;
    }
}

TEST (MainMenuCommands, ColourModeSwitchesThePaletteAndTheControls)
{
    MenuWindow window;
    auto& editor = window.editor();
    ASSERT_TRUE (window.processor().lightMode());

    // colourMode is sent as an id, with no action. From the default light mode it switches to dark
    // and saves "0".
    editor.handleMainMenuResult (MainMenuItem::colourMode);
    EXPECT_FALSE (window.processor().lightMode());
    EXPECT_TRUE (isDarkPaletteCurrent());
    EXPECT_EQ (window.saved ("uiLightMode"), "0");
    EXPECT_EQ (editor.titleButton.textColour, darkPalette[Palette::titleText]);
    EXPECT_EQ (editor.look.findColour (juce::PopupMenu::backgroundColourId), darkPalette[Palette::background]);
    window.window.tick();
    // The snapshot is taken after a tick, so the painted window has picked up the new palette.
    EXPECT_EQ (window.window.snapshot ("menu-dark-mode").getPixelAt (5, 5), darkPalette[Palette::background]);

    const auto entries = buildMainMenuFor (editor);
    bool offersLight = false;

    // The colour item names the mode it would switch to, so in dark mode the menu must offer
    // "Light Mode".
    for (juce::PopupMenu::MenuItemIterator it (entries, false); it.next();)
        offersLight = offersLight || it.getItem().text == "Light Mode";

    EXPECT_TRUE (offersLight);

    editor.handleMainMenuResult (MainMenuItem::colourMode);
    EXPECT_TRUE (window.processor().lightMode());
    EXPECT_FALSE (isDarkPaletteCurrent());
    EXPECT_EQ (window.saved ("uiLightMode"), "1");
}

TEST (MainMenuCommands, ExportOpensOnlyInBlindModeAndRaisesALowWindow)
{
    MenuWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTracks (processor, {0, 1});

    editor.handleMainMenuResult (MainMenuItem::exportFiles);
    // Export is refused while track names are shown, so the panel stays hidden until blind mode is
    // on.
    EXPECT_FALSE (editor.exportPanel.isVisible()) << "names shown";

    window.window.click (window.window.centreOf (editor.blindButton));
    ASSERT_TRUE (processor.blindMode());
    ASSERT_EQ (editor.getHeight(), 240);

    editor.handleMainMenuResult (MainMenuItem::exportFiles);
    EXPECT_TRUE (editor.exportPanel.isVisible());
    // Opening the panel grows the window from 240 to 420 at the same width. It covers the whole
    // editor, takes the blind row order, and remembers 240 so it can restore it.
    EXPECT_EQ (editor.getHeight(), 420);
    EXPECT_EQ (editor.getWidth(), 739);
    EXPECT_EQ (editor.exportPanel.getBounds(), editor.getLocalBounds());
    EXPECT_EQ (editor.exportPanel.rowOrder, processor.getBlindState().getRowOrder());
    EXPECT_EQ (editor.heightBeforeExport, 240);
    window.window.snapshot ("menu-export-panel");

    clickButton (editor.exportPanel.closeButton);
    EXPECT_FALSE (editor.exportPanel.isVisible());
    EXPECT_EQ (editor.getHeight(), 240);
    // Closing restores the remembered height and resets heightBeforeExport to 0, meaning no height
    // is remembered.
    EXPECT_EQ (editor.heightBeforeExport, 0);

    // A window already taller than the panel needs keeps its height, both on opening and on
    // closing.
    editor.setSize (739, 440);
    editor.handleMainMenuResult (MainMenuItem::exportFiles);
    EXPECT_EQ (editor.getHeight(), 440);
    clickButton (editor.exportPanel.closeButton);
    EXPECT_EQ (editor.getHeight(), 440);
}

TEST (MainMenuCommands, ExportTakesTheColoursOfTheCurrentPalette)
{
    MenuWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTracks (processor, {0, 1});
    processor.setBlindMode (true);

    // The palette is switched before the panel opens, so the panel's colours must come from the
    // dark palette.
    editor.handleMainMenuResult (MainMenuItem::colourMode);
    editor.handleMainMenuResult (MainMenuItem::exportFiles);
    EXPECT_EQ (editor.exportPanel.nameField.placeholderColour, darkPalette[Palette::text]);
    EXPECT_EQ (editor.exportPanel.closeButton.onColour, darkPalette[Palette::panelButtonOn]);
    window.window.snapshot ("menu-export-panel-dark");
}

TEST (MainMenuCommands, RevealOpensTheRevealPanelInFront)
{
    MenuWindow window;
    auto& editor = window.editor();

    editor.handleMainMenuResult (MainMenuItem::revealExportedFiles);
    EXPECT_TRUE (editor.decodePanel.isVisible());
    // The reveal panel must be the last child, which puts it in front of every other child
    // component.
    EXPECT_EQ (editor.getIndexOfChildComponent (&editor.decodePanel), editor.getNumChildComponents() - 1);
    EXPECT_EQ (editor.decodePanel.closeButton.onColour, lightPalette[Palette::panelButtonOn]);
    EXPECT_TRUE (editor.decodePanel.closeButton.offColour.isTransparent());
    window.window.snapshot ("menu-reveal-panel");

    clickButton (editor.decodePanel.closeButton);
    EXPECT_FALSE (editor.decodePanel.isVisible());
}

TEST (MainMenuCommands, LastItemOpensTheSiteOrTheUpdateNotice)
{
    auto& desktop = FakeDesktop::get();
    // FakeDesktop is shared by every test, so only URLs opened after this count are examined.
    const auto openedBefore = desktop.opened().size();

    MenuWindow window;
    auto& editor = window.editor();

    // With no latest version recorded, this item opens the product site in the browser and shows
    // no panel.
    editor.handleMainMenuResult (MainMenuItem::updateOrSite);
    ASSERT_TRUE (desktop.waitUntilOpened (openedBefore + 1));
    EXPECT_EQ (desktop.opened()[openedBefore], "https://" + productSiteHost());
    EXPECT_FALSE (editor.updatePanel.isVisible());

    // Once a latest version is recorded, the same item id shows the update notice instead of
    // opening the site.
    ProcessorTestAccess::setLatestVersion (window.processor(), "1.0.7");
    editor.handleMainMenuResult (MainMenuItem::updateOrSite);
    EXPECT_TRUE (editor.updatePanel.isVisible());
    window.window.snapshot ("menu-update-notice");
}

TEST (MainMenuCommands, ResetReturnsToTwoEmptyLanes)
{
    MenuWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();

    fillTracks (processor, {0, 1, 2, 3, 4});
    editor.setTrackCount (5);
    window.window.click (window.window.centreOf (editor.blindButton));
    ASSERT_TRUE (processor.blindMode());
    processor.setExportName ("Mix");
    editor.exportPanel.nameField.setText ("Mix", juce::dontSendNotification);
    // The tick lets the editor pick up the loaded tracks, blind mode and export name before
    // playback and a cue are set.
    window.window.tick();
    processor.startPlayback();
    processor.setCuePosition (1000);
    ASSERT_EQ (editor.lanes.size(), 5u);
    ASSERT_GT (editor.getHeight(), 240);

    // With tracks loaded Reset asks first, in the window; Cancel (or Escape) keeps everything.
    editor.handleMainMenuResult (MainMenuItem::reset);
    ASSERT_TRUE (editor.resetConfirmation.isVisible());
    window.window.snapshot ("reset-confirmation");
    window.window.click (window.window.centreOf (editor.resetConfirmation.cancelButton));
    EXPECT_FALSE (editor.resetConfirmation.isVisible());
    EXPECT_EQ (processor.getNumLoadedTracks(), 5);
    EXPECT_TRUE (processor.playing());

    editor.handleMainMenuResult (MainMenuItem::reset);
    editor.resetConfirmation.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (editor.resetConfirmation.isVisible());
    EXPECT_EQ (processor.getNumLoadedTracks(), 5);

    editor.handleMainMenuResult (MainMenuItem::reset);
    window.window.click (window.window.centreOf (editor.resetConfirmation.resetButton));
    EXPECT_FALSE (editor.resetConfirmation.isVisible());

    // Reset must leave every preference alone: no preferences file may have been written.
    EXPECT_FALSE (window.preferences.file().exists()) << "Reset touches no preference";
    EXPECT_EQ (processor.getNumLoadedTracks(), 0);
    EXPECT_FALSE (processor.playing());
    EXPECT_FALSE (processor.blindMode());
    EXPECT_FALSE (processor.cueSet());
    EXPECT_EQ (processor.cuePosition(), 0);
    // Reset leaves no slot targeted or current, which is shown by -1 in both.
    EXPECT_EQ (processor.targetSlot(), -1);
    EXPECT_EQ (processor.currentSlot(), -1);
    EXPECT_TRUE (processor.exportName().isEmpty());
    EXPECT_TRUE (editor.exportPanel.nameField.getText().isEmpty());
    EXPECT_TRUE (processor.getBlindState().getRowOrder().empty());
    ASSERT_EQ (editor.lanes.size(), 2u);
    // The window returns to the 100% two-lane size of 739 by 240.
    EXPECT_EQ (editor.getHeight(), 240);
    EXPECT_EQ (editor.getWidth(), 739);

    window.window.tick();
    EXPECT_FALSE (window.window.lane (0).hasTrack);
    EXPECT_FALSE (window.window.lane (1).hasTrack);
    EXPECT_FALSE (window.window.lane (0).hidden);
    // A tick after the reset must not select a slot, because no slot holds a track.
    EXPECT_EQ (processor.targetSlot(), -1) << "no selection without tracks";
    window.window.snapshot ("menu-after-reset");
}

TEST (MainMenuCommands, ResetWithoutTracksAsksNothing)
{
    MenuWindow window;
    auto& editor = window.editor();
    editor.setTrackCount (4);

    // With no tracks loaded, Reset asks nothing. It goes straight back from four lanes to two.
    editor.handleMainMenuResult (MainMenuItem::reset);
    EXPECT_FALSE (editor.resetConfirmation.isVisible());
    EXPECT_EQ (editor.lanes.size(), 2u);
}

TEST (MainMenuCommands, ClearLoopIsEnabledOnlyWithALoopAndClearsIt)
{
    MenuWindow window;
    auto& processor = window.processor();
    fillTracks (processor, {0, 1});

    // The menu is rebuilt on each call, so the lambda reads Clear Loop's enablement for the
    // current loop state.
    const auto clearLoopEnabled = [&]
    {
        const auto menu = buildMainMenuFor (window.editor());

        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            if (it.getItem().text == "Clear Loop")
                return it.getItem().isEnabled;

        // ADD_FAILURE does not abort, so the lambda can still return a value when the item is
        // missing.
        ADD_FAILURE() << "no Clear Loop item";
        return false;
    };

    EXPECT_FALSE (clearLoopEnabled());
    ASSERT_TRUE (processor.setLoopRegion (1000, 3000));
    EXPECT_TRUE (clearLoopEnabled());

    window.editor().handleMainMenuResult (MainMenuItem::clearLoop);
    EXPECT_FALSE (processor.hasLoopRegion());
    EXPECT_FALSE (clearLoopEnabled());
}

TEST (MainMenuCommands, ResetKeepsTheZoom)
{
    const PreferencesFileGuard preferences;
    EditorWindow::Options options;
    options.zoom = 1.5f;
    // The window is built with its own options here, so the zoom is 1.5 from the start. The
    // preferences guard is again declared before the window.
    EditorWindow window (options);
    ProcessorTestAccess::setUpdateCheckStarted (window.processor(), true);
    fillTracks (window.processor(), {0, 1, 2});
    window.editor().setTrackCount (3);

    window.editor().handleMainMenuResult (MainMenuItem::reset);
    // onConfirm is called directly instead of clicking the confirmation's reset button. The size
    // must stay at 150%, 1108 by 360.
    window.editor().resetConfirmation.onConfirm();
    EXPECT_EQ (window.editor().getWidth(), 1108);
    EXPECT_EQ (window.editor().getHeight(), 360);
    EXPECT_FLOAT_EQ (window.processor().zoom(), 1.5f);
}

TEST (MainMenuCommands, ExportThroughThePanelWritesTheFilesAndSaysWhere)
{
    auto& desktop = FakeDesktop::get();
    const auto openedBefore = desktop.opened().size();
    const TemporaryFolder temporary;
    const auto target = temporary.file ("blind set");

    MenuWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTracks (processor, {0, 1, 2});
    editor.setTrackCount (3);
    window.window.click (window.window.centreOf (editor.blindButton));
    ASSERT_TRUE (processor.blindMode());

    editor.handleMainMenuResult (MainMenuItem::exportFiles);
    ASSERT_TRUE (editor.exportPanel.isVisible());
    // The notification is sent so that the name reaches the processor; the pumped messages deliver
    // it.
    editor.exportPanel.nameField.setText ("Mix", juce::sendNotification);
    editor.exportPanel.sealToggle.setToggleState (false, juce::dontSendNotification);
    pumpMessages (10);
    EXPECT_EQ (processor.exportName(), "Mix");

    // The next file chooser is answered with the temporary folder, so the export needs no user
    // input.
    desktop.answerNextChooserWith (target);
    clickButton (editor.exportPanel.exportButton);
    // The export ends asynchronously, so messages are pumped until the panel shows a result.
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return editor.exportPanel.resultText.isNotEmpty(); }));
    EXPECT_EQ (editor.exportPanel.resultText, "3 of 3 files written to " + target.getFullPathName() + ".");
    EXPECT_TRUE (editor.exportPanel.isVisible()) << "the result stays until the panel is closed";

    clickButton (editor.exportPanel.closeButton);
    EXPECT_EQ (editor.getHeight(), editor.preferredHeight());

    for (int row = 0; row < 3; ++row)
    {
        // 'A' + row gives the file suffixes A, B and C for rows 0 to 2.
        const auto file = target.getChildFile ("Mix_" + juce::String::charToString ((juce::juce_wchar) ('A' + row)) + ".wav");
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        // The blind row order maps each row to a slot. For example, with the order {2, 0, 1},
        // Mix_A.wav must store "track2.wav".
        EXPECT_EQ (processor.readStoredName (file), "track" + juce::String (processor.getBlindState().getRowOrder()[(size_t) row]) + ".wav");
    }

    EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFiles), 3);
    // After the export, the target folder is opened on the desktop.
    ASSERT_TRUE (desktop.waitUntilOpened (openedBefore + 1));
    EXPECT_EQ (desktop.opened()[openedBefore], target.getFullPathName());
}

//==============================================================================
namespace
{
/** The popup menu's window while one is open. */
juce::Component* openMenuWindow (const juce::Component& editor)
{
    // The scan runs from the topmost desktop component down and returns the first one that is
    // showing and is not the editor.
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* component = desktop.getComponent (i); component != &editor && component->isShowing())
            return component;

    return nullptr;
}

/** Opens the main menu with a click on the title and chooses an item by its text with the
    keyboard, which the menu holds while it is open: Down steps through the items that can
    be chosen, Return takes the highlighted one. */
void chooseFromMainMenu (EditorWindow& window, const juce::String& text)
{
    auto& editor = window.editor();
    window.click (window.centreOf (editor.titleButton));
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return openMenuWindow (editor) != nullptr; }));

    int steps = 0;
    auto found = false;
    const auto menu = buildMainMenuFor (editor);

    // The iteration is not recursive, so Window Size counts as one step and its sizes cannot be
    // reached. Separators, section headers and disabled items are skipped, because Down does not
    // stop on them.
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next() && ! found;)
    {
        const auto& item = it.getItem();

        if (item.isSeparator || item.isSectionHeader || ! item.isEnabled)
            continue;

        // The step count includes the target itself, so with nothing highlighted at first, that
        // many Down presses land on it.
        ++steps;
        found = item.text == text;
    }

    ASSERT_TRUE (found) << text;
    auto* peer = openMenuWindow (editor)->getPeer();
    ASSERT_NE (peer, nullptr);

    for (int k = 0; k < steps; ++k)
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    // Waiting for the popup to close lets its command and any focus change finish before the
    // caller checks anything.
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return openMenuWindow (editor) == nullptr; }));
}

/** A key as the window's native peer delivers it: to the component with keyboard focus,
    then up through its parents. */
bool pressKey (QuenlarAudioProcessorEditor& editor, const juce::KeyPress& key)
{
    auto* peer = editor.getPeer();
    // This returns false when the editor has no native peer, as well as when no component takes
    // the key.
    return peer != nullptr && peer->handleKeyPress (key);
}

// The space key carries ' ' as its text character, as a real key press would.
const juce::KeyPress space (juce::KeyPress::spaceKey, {}, ' ');
} // namespace

TEST (MainMenuCommands, TheKeysComeBackToTheWindowWhenTheMenuOrAPanelCloses)
{
    struct Case
    {
        const char* what;
        const char* item;
        /** What happens between the menu closing and the check, with the window's keys. */
        std::function<void (MenuWindow&)> after;
    };

    // Each case picks an item from the real menu. The lambda then does whatever the window should
    // manage with its own keys before focus is checked.
    const Case cases[]{
        {"a command", "Dark Mode", [] (MenuWindow& window)
         { EXPECT_FALSE (window.processor().lightMode()); }},
        {"a panel opened from the menu and closed with its button", "Reveal Exported Files", [] (MenuWindow& window)
         {
             auto& editor = window.editor();
             ASSERT_TRUE (editor.decodePanel.isVisible());
             window.window.click (window.window.centreOf (editor.decodePanel.closeButton));
             EXPECT_FALSE (editor.decodePanel.isVisible());
         }},
        {"the Reset question, cancelled with Escape", "Reset", [] (MenuWindow& window)
         {
             auto& editor = window.editor();
             ASSERT_TRUE (editor.resetConfirmation.isVisible());
             ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                                  { return editor.resetConfirmation.hasKeyboardFocus (true); }));
             EXPECT_TRUE (pressKey (editor, juce::KeyPress (juce::KeyPress::escapeKey)));
             EXPECT_FALSE (editor.resetConfirmation.isVisible());
             // With one track loaded, Reset asks first. Escape cancels it, so the track stays.
             EXPECT_EQ (window.processor().getNumLoadedTracks(), 1);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MenuWindow window;
        auto& editor = window.editor();
        auto& processor = window.processor();
        // Each case gets a fresh window with one track and a tick, so Reset asks its question and
        // space has something to play.
        fillTracks (processor, {0});
        window.window.tick();

        chooseFromMainMenu (window.window, c.item);
        c.after (window);

        // The window holds the keys again, in the framework and on the desktop, without a click.
        ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                             { return editor.hasKeyboardFocus (false); }));
        // Focus is checked on the native peer too, not only within the framework's components.
        EXPECT_TRUE (editor.getPeer()->isFocused());

        // Two space presses must start and then stop playback, which proves the editor handles
        // keys again.
        EXPECT_TRUE (pressKey (editor, space));
        EXPECT_TRUE (processor.playing());
        EXPECT_TRUE (pressKey (editor, space));
        EXPECT_FALSE (processor.playing());
    }
}

TEST (MainMenuCommands, ReturnAnswersTheResetQuestionOpenedFromTheMenu)
{
    MenuWindow window;
    auto& editor = window.editor();
    fillTracks (window.processor(), {0, 1});
    window.window.tick();

    chooseFromMainMenu (window.window, "Reset");
    ASSERT_TRUE (editor.resetConfirmation.isVisible());
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return editor.resetConfirmation.hasKeyboardFocus (true); }));

    // Return confirms the question, so both tracks are unloaded and focus goes back to the editor.
    EXPECT_TRUE (pressKey (editor, juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (window.processor().getNumLoadedTracks(), 0);
    EXPECT_FALSE (editor.resetConfirmation.isVisible());
    EXPECT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return editor.hasKeyboardFocus (false); }));
}
