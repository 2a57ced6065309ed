#pragma once

#include "editor/QuenlarAudioProcessorEditor.h"

#include <memory>

/** A prepared processor and its editor open as a real top-level window. The refresh timer is
    stopped, so that a test drives the ticks itself with tick(). Restores the light palette,
    which the editor makes current for the whole process, when it closes. */
class EditorWindow
{
public:
    struct Options
    {
        bool lightMode = true;
        float zoom = 1.0f;
    };

    EditorWindow();
    explicit EditorWindow (Options options);
    ~EditorWindow();

    /** Opens the editor (closing one already open), as the host does on each window opening. */
    void open();
    void close();

    void tick (int count = 1);

    /** The window as it is drawn now, also written as a PNG for a person to look at. */
    juce::Image snapshot (const juce::String& name);

    /** Delivers a mouse event through the window, as the pointer would: the framework finds
        the component under it and updates the main mouse source. */
    void moveMouseTo (juce::Point<int> windowPosition);
    void moveMouseTo (juce::Component& component, juce::Point<int> position);

    /** Presses and releases the left button at a window position, through the window. The
        modifiers are also made the framework's current ones for the length of the click. */
    void click (juce::Point<int> windowPosition, juce::ModifierKeys modifiers = {});

    /** Presses at one window position, drags through the others and releases at the last,
        with the modifiers held (and made the framework's current ones) throughout. */
    void drag (juce::Point<int> from, std::initializer_list<juce::Point<int>> through,
               juce::ModifierKeys modifiers = {});

    QuenlarAudioProcessor& processor() { return *audio; }
    QuenlarAudioProcessorEditor& editor() { return *window; }
    LaneComponent& lane (int row) { return *window->lanes[(size_t) row]; }

    /** The centre of a child component in window coordinates. */
    juce::Point<int> centreOf (juce::Component& component);

private:
    void send (juce::Point<int> windowPosition, juce::ModifierKeys modifiers);

    std::unique_ptr<QuenlarAudioProcessor> audio;
    std::unique_ptr<QuenlarAudioProcessorEditor> window;
};

/** The colour of one pixel of an image. */
inline juce::Colour pixelAt (const juce::Image& image, juce::Point<int> point)
{
    return image.getPixelAt (point.x, point.y);
}

/** Is the colour within a couple of steps of the expected one in every channel? */
bool nearlyEqual (juce::Colour a, juce::Colour b, int tolerance = 2);

/** Counts the pixels of an area that are near a colour. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2);
