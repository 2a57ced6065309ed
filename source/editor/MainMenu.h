#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class QuenlarAudioProcessor;
class QuenlarAudioProcessorEditor;

/** The item IDs that the main menu reports to its result handler. Items with an action of
    their own report -1 and nothing chosen reports 0; the handler ignores both. */
namespace MainMenuItem
{
enum
{
    exportFiles = 1,
    revealExportedFiles = 3,
    updateOrSite = 4,
    colourMode = 5,
    reset = 6,
    blindTest = 7,
    alignTracks = 8,
    clearLoop = 9
};
}

/** The window sizes offered, as zoom factors of the default 739-pixel-wide window. */
inline constexpr std::array<float, 5> mainMenuWindowSizes{0.75f, 1.0f, 1.25f, 1.5f, 2.0f};

/** What the items with an action of their own do when chosen. */
struct MainMenuActions
{
    std::function<void()> togglePlayFromStart;
    std::function<void()> toggleFollowHostTransport;
    std::function<void()> startAtHostPosition;
    std::function<void()> toggleHideInfo;
    std::function<void()> toggleHideWaveforms;
    std::function<void()> toggleUpdateChecks;
    std::function<void (float)> setWindowSize;
};

/** The main menu for the processor's state at this moment: items, ticks and enablement. The
    window sizes larger than the largest zoom that fits the window's screen are greyed out,
    with that zoom offered in their place. */
juce::PopupMenu buildMainMenu (const QuenlarAudioProcessor& processor, const MainMenuActions& actions,
                               float largestFittingZoom = mainMenuWindowSizes.back());

/** The main menu as the window opens it, its actions bound to that window. */
juce::PopupMenu buildMainMenuFor (QuenlarAudioProcessorEditor& editor);
