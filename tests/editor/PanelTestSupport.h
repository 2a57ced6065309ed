#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BlindTestPanel;
class EditorWindow;
class MatchWarning;

/** Restores the light palette after a test that switches it. */
struct PaletteGuard
{
    ~PaletteGuard();
};

/** True when no pixel in the rectangle differs from the colour. */
bool isUniform (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour);

/** True when some pixel in the rectangle differs clearly from the colour. */
bool hasInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background);

/** Clicks a button the way the framework does for a real click, and lets the click arrive. */
void clickButton (juce::Button& button);

/** Clicks a button that may ask first about tracks that differ in loudness, and answers
    "go on unmatched" when it does, so that what follows starts as it did before the question. */
void clickGoingOnUnmatched (juce::Button& button, MatchWarning& warning);

/** Opens the main menu through the title and returns its window, or nullptr. */
juce::Component* openMainMenu (EditorWindow& window);

/** Clicks one of a blind test's start buttons, going on unmatched past the loudness warning. */
void startTestUnmatched (BlindTestPanel& panel, juce::Button& startButton);

/** Removes the preferences file when made and again when gone, so that a test that saves
    preferences neither sees nor leaves any. */
class PreferencesFileGuard
{
public:
    PreferencesFileGuard();
    ~PreferencesFileGuard();

    juce::File file() const { return preferences; }

    /** The saved root element, or null when nothing was saved. */
    std::unique_ptr<juce::XmlElement> saved() const;

private:
    juce::File preferences;
};
