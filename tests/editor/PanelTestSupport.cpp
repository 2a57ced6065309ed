/*
 * Helpers shared by the editor tests: pixel checks on rendered images, clicks that pump messages
 * until they are delivered, a pass through the loudness warning, opening the main menu, and guards
 * that restore the light palette or delete the preferences file.
 */
#include "PanelTestSupport.h"

#include "EditorWindow.h"
#include "FakeDesktop.h"

#include "look/Palette.h"
#include "panels/BlindTestPanel.h"
#include "panels/MatchWarning.h"
#include "engine/QuenlarAudioProcessor.h"
#include "support/ComponentTesting.h"

#include <cstdlib>

// Selects the light palette whatever the test switched to.
PaletteGuard::~PaletteGuard()
{
    selectPalette (true);
}

namespace
{
// A channel counts as different only when it is more than 24 levels away, and alpha is ignored, so
// faint smoothing does not count as ink.
bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) > 24 || std::abs (a.getGreen() - b.getGreen()) > 24 || std::abs (a.getBlue() - b.getBlue()) > 24;
}
} // namespace

// The comparison is exact and includes alpha; an empty area counts as uniform.
bool isUniform (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
                return false;

    return true;
}

bool hasInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (differs (image.getPixelAt (x, y), background))
                return true;

    return false;
}

void clickButton (juce::Button& button)
{
    button.triggerClick();
    // triggerClick posts the click rather than running it, so messages must be pumped before the
    // result can be seen.
    pumpMessages (20);
}

void clickGoingOnUnmatched (juce::Button& button, MatchWarning& warning)
{
    clickButton (button);

    // The warning is shown only when the button asks first; otherwise the first click already went
    // through.
    if (warning.isVisible())
        clickButton (warning.goOnButton);
}

void startTestUnmatched (BlindTestPanel& panel, juce::Button& startButton)
{
    clickGoingOnUnmatched (startButton, panel.matchWarning);
}

PreferencesFileGuard::PreferencesFileGuard()
    : preferences (QuenlarAudioProcessor().getPreferencesFile())
{
    preferences.deleteFile();
}

PreferencesFileGuard::~PreferencesFileGuard()
{
    preferences.deleteFile();
}

std::unique_ptr<juce::XmlElement> PreferencesFileGuard::saved() const
{
    return preferences.existsAsFile() ? juce::parseXML (preferences) : nullptr;
}

juce::Component* openMainMenu (EditorWindow& window)
{
    auto& desktop = juce::Desktop::getInstance();
    // Counting desktop components first lets the newest one, added after the click, be taken as
    // the menu; nullptr comes back when pumpUntil gives up waiting.
    const auto before = desktop.getNumComponents();
    window.click (window.centreOf (window.editor().titleButton));

    if (! FakeDesktop::pumpUntil ([&]
                                  { return desktop.getNumComponents() > before; }))
        return nullptr;

    pumpMessages (50);
    return desktop.getComponent (desktop.getNumComponents() - 1);
}
