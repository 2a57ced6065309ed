#include "editor/MainMenu.h"

#include "look/Palette.h"
#include "look/PanelStyle.h"
#include "editor/QuenlarAudioProcessorEditor.h"
#include "basics/NoThrow.h"
#include "version/SiteAddress.h"

#include <cmath>

namespace
{
constexpr int minimumExportHeight = 420;

void runIfBound (const std::function<void()>& action)
{
    if (action)
    {
        [[maybe_unused]] const auto finished = runWithoutThrowing (action);
    }
}
} // namespace

juce::PopupMenu buildMainMenu (const QuenlarAudioProcessor& processor, const MainMenuActions& actions, float largestFittingZoom)
{
    juce::PopupMenu menu;

    menu.addItem (MainMenuItem::reset, "Reset");
    // Offered during a blind test too, so that choosing it says why it must wait.
    menu.addItem (MainMenuItem::exportFiles, "Export", processor.blindMode() || processor.getBlindState().isTestRunning());
    menu.addItem (MainMenuItem::revealExportedFiles, "Reveal Exported Files");
    menu.addItem (MainMenuItem::blindTest, "Blind Test", processor.getNumLoadedTracks() >= 2);
    // Offsets tell tracks apart, so they are not found while names are hidden.
    menu.addItem (MainMenuItem::alignTracks, "Align Tracks", processor.getNumLoadedTracks() >= 2 && ! processor.blindMode());
    menu.addItem ("Play from Start", true, processor.playFromStart(), [actions]
                  { runIfBound (actions.togglePlayFromStart); });
    menu.addItem ("Follow Host Transport", true, processor.isFollowingHostTransport(), [actions]
                  { runIfBound (actions.toggleFollowHostTransport); });
    menu.addItem ("Start at Host Position Here", processor.isFollowingHostTransport(), false, [actions]
                  { runIfBound (actions.startAtHostPosition); });
    menu.addItem (MainMenuItem::clearLoop, "Clear Loop", processor.hasLoopRegion());
    // The item names the mode it switches to.
    menu.addItem (MainMenuItem::colourMode, processor.lightMode() ? "Dark Mode" : "Light Mode");
    menu.addItem ("Hide Info View", true, processor.hideInfo(), [actions]
                  { runIfBound (actions.toggleHideInfo); });
    menu.addItem ("Hide Waveforms", true, processor.hideWaveforms(), [actions]
                  { runIfBound (actions.toggleHideWaveforms); });

    juce::PopupMenu sizes;
    const auto percent = [] (float factor)
    { return juce::String (juce::roundToInt (factor * 100.0f)) + "%"; };
    const auto addSize = [&sizes, &actions] (const juce::String& text, float factor, bool enabled, bool ticked)
    {
        sizes.addItem (text, enabled, ticked, [actions, factor]
                       {
                           if (actions.setWindowSize)
                               runIfBound ([&actions, factor]
                                           { actions.setWindowSize (factor); }); });
    };

    // The window shows the chosen zoom only as far as the screen allows: the sizes that would
    // run off it are greyed, and the largest that fits is offered in their place.
    const auto shownZoom = std::min (processor.zoom(), largestFittingZoom);
    const auto fits = [largestFittingZoom] (float factor)
    { return factor <= largestFittingZoom + 0.001f; };
    const auto isShown = [shownZoom] (float factor)
    { return std::abs (shownZoom - factor) < 0.001f; };
    auto offeredLargest = false;

    for (const auto factor : mainMenuWindowSizes)
    {
        if (fits (factor))
        {
            addSize (percent (factor), factor, true, isShown (factor));
            continue;
        }

        if (! offeredLargest && largestFittingZoom > 0.0f)
        {
            addSize (percent (largestFittingZoom) + " (largest for this screen)", largestFittingZoom, true,
                     isShown (largestFittingZoom));
            offeredLargest = true;
        }

        sizes.addItem (juce::PopupMenu::Item (percent (factor) + " (too large for this screen)").setEnabled (false));
    }

    menu.addSubMenu ("Window Size", sizes, true);
    menu.addItem ("Check for Updates", true, processor.areUpdateChecksOn(), [actions]
                  { runIfBound (actions.toggleUpdateChecks); });
    menu.addItem (MainMenuItem::updateOrSite,
                  processor.latestVersion().isNotEmpty() ? juce::String ("Update Available") : productSiteHost());

    return menu;
}

juce::PopupMenu buildMainMenuFor (QuenlarAudioProcessorEditor& editor)
{
    // The actions run after the menu has closed, by which time the window may be gone.
    juce::Component::SafePointer<QuenlarAudioProcessorEditor> window (&editor);

    MainMenuActions actions;

    actions.togglePlayFromStart = [window]
    {
        if (window == nullptr)
            return;

        window->processor.setPlayFromStart (! window->processor.playFromStart());
        window->processor.savePreferences();
    };

    // Both are saved with the project, not as preferences: they belong to a session's timeline.
    actions.toggleFollowHostTransport = [window]
    {
        if (window != nullptr)
            window->processor.setFollowHostTransport (! window->processor.isFollowingHostTransport());
    };

    actions.startAtHostPosition = [window]
    {
        if (window != nullptr)
            window->processor.startAtHostPosition();
    };

    actions.toggleHideInfo = [window]
    {
        if (window == nullptr)
            return;

        auto& processor = window->processor;
        processor.setInfoHidden (! processor.hideInfo());

        if (processor.hideInfo())
        {
            window->infoOverlay.helpText.clear();
            window->infoOverlay.repaint();
        }

        processor.savePreferences();
    };

    actions.toggleHideWaveforms = [window]
    {
        if (window == nullptr)
            return;

        window->processor.setWaveformsHidden (! window->processor.hideWaveforms());
        window->processor.savePreferences();
        window->repaint();
    };

    actions.toggleUpdateChecks = [window]
    {
        // Turned off, no check starts from now on; one already asked is left to answer.
        if (window == nullptr)
            return;

        window->processor.setUpdateChecksOn (! window->processor.areUpdateChecksOn());
        window->processor.savePreferences();
    };

    actions.setWindowSize = [window] (float factor)
    {
        if (window != nullptr)
            window->setWindowZoom (factor);
    };

    // A menu draws with the global look unless given one; its submenu follows it.
    auto menu = buildMainMenu (editor.processor, actions, editor.largestFittingZoom());
    menu.setLookAndFeel (&editor.look);
    return menu;
}

//==============================================================================
void QuenlarAudioProcessorEditor::showMainMenu()
{
    juce::Component::SafePointer<QuenlarAudioProcessorEditor> window (this);

    buildMainMenuFor (*this).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&titleButton),
                                            [window] (int itemId)
                                            {
                                                if (window == nullptr)
                                                    return;

                                                [[maybe_unused]] const auto handled = runWithoutThrowing ([&window, itemId]
                                                                                                          { window->handleMainMenuResult (itemId); });

                                                // The menu took the keys while it was open; chosen or
                                                // dismissed, they come back to the window.
                                                if (window != nullptr)
                                                    window->takeBackKeyboardFocus();
                                            });
}

void QuenlarAudioProcessorEditor::handleMainMenuResult (int itemId)
{
    switch (itemId)
    {
        case MainMenuItem::exportFiles:
        {
            // The state may have changed while the menu was open.
            if (refusedDuringBlindTest (TestGuarded::exportFiles) || ! processor.blindMode())
                return;

            exportPanel.rowOrder = processor.getBlindState().getRowOrder();
            exportPanel.refreshColours();
            heightBeforeExport = getHeight();

            if (getHeight() < minimumExportHeight)
                setSize (getWidth(), minimumExportHeight);

            exportPanel.setVisible (true);
            exportPanel.toFront (true);
            return;
        }

        case MainMenuItem::revealExportedFiles:
            if (refusedDuringBlindTest (TestGuarded::reveal))
                return;

            applyPanelCloseButtonColours (decodePanel.closeButton);
            decodePanel.refreshColours();
            decodePanel.setVisible (true);
            decodePanel.toFront (true);
            return;

        case MainMenuItem::updateOrSite:
            if (processor.latestVersion().isNotEmpty())
                showUpdatePanel();
            else
                openInBrowser (productSiteAddress());

            return;

        case MainMenuItem::colourMode:
            processor.setLightMode (! processor.lightMode());
            selectPalette (processor.lightMode());
            look.applyPalette();
            applyColours();
            repaint();
            processor.savePreferences();
            return;

        case MainMenuItem::blindTest:
            openBlindTest();
            return;

        case MainMenuItem::reset:
            requestReset();
            return;

        case MainMenuItem::clearLoop:
            processor.clearLoopRegion();
            repaint();
            return;

        case MainMenuItem::alignTracks:
            alignTracks();
            return;

        default:
            // 0: dismissed; -1: an item that ran its own action.
            return;
    }
}

void QuenlarAudioProcessorEditor::requestReset()
{
    // Nothing to lose: no question.
    if (processor.getNumLoadedTracks() == 0)
    {
        resetEverything();
        return;
    }

    resetConfirmation.refreshColours();
    resetConfirmation.setVisible (true);
    resetConfirmation.toFront (true);
}

void QuenlarAudioProcessorEditor::resetEverything()
{
    if (blindTestPanel.isVisible())
        blindTestPanel.abandon();

    // An alignment of the tracks about to go would have nothing left to place.
    aligner.cancel();

    // Playback, every slot, the gains, blind mode, cue, selection and the export name.
    processor.resetSession();

    lanes.clear();
    addLane (0);
    addLane (1);
    resized();

    exportPanel.nameField.setText ({}, juce::dontSendNotification);

    sizeToRows();
    applyColours();
    repaint();
}

void QuenlarAudioProcessorEditor::setWindowZoom (float factor)
{
    // The chosen zoom is kept as chosen; the window shows as much of it as its screen allows.
    processor.setZoom (factor);
    sizeToRows();
    processor.savePreferences();
}
