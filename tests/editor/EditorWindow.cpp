/*
 * Runs a prepared processor's editor as a desktop window for tests and feeds it synthetic mouse
 * input through the window's peer, so the framework routes each event as it would for a real
 * pointer. open() builds the editor, stops its timer and shows it, after which tick() calls the
 * timer callback by hand. close() drains pending messages before taking the window down. click()
 * and drag() are built on send() and swap in their own modifiers as the framework's current ones,
 * restoring the old ones afterwards. nearlyEqual and countPixels compare rendered pixels within a
 * per-channel tolerance.
 */
#include "EditorWindow.h"

#include "XServerSync.h"

#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/ProcessorTestAccess.h"

EditorWindow::EditorWindow()
    : EditorWindow (Options{})
{
}

EditorWindow::EditorWindow (Options options)
    : audio (makePreparedProcessor (48000.0))
{
    // The options are applied to the processor before open(), so the first editor is built with
    // them.
    audio->setLightMode (options.lightMode);
    audio->setZoom (options.zoom);

    // Ticks must not reach the product web site from a test: the check counts as done.
    ProcessorTestAccess::setUpdateCheckStarted (*audio, true);
    open();
}

EditorWindow::~EditorWindow()
{
    // The editor was built from *audio, so it is closed before the processor is destroyed; the
    // light palette is selected last.
    close();
    audio.reset();
    selectPalette (true);
}

void EditorWindow::open()
{
    // Closing first means a second open() replaces the editor rather than leaving two windows.
    close();
    window = std::make_unique<QuenlarAudioProcessorEditor> (*audio);
    // With the timer stopped, only tick() advances the editor, so a test decides exactly how many
    // refreshes happen.
    window->stopTimer();
    window->addToDesktop (0);
    window->setVisible (true);
    // Queued messages are handled and the display is synced before the constructor or a test goes
    // on to draw or click.
    pumpMessages (20);
    syncWithXServer();
}

void EditorWindow::close()
{
    if (window != nullptr)
    {
        // Pending messages are handled while the window still exists and is on the desktop.
        pumpMessages (5);
        syncWithXServer();
        window->removeFromDesktop();
        window.reset();
    }
}

void EditorWindow::tick (int count)
{
    // A count of zero does nothing. Each pass runs one timer callback directly, and it needs an
    // open window.
    for (int i = 0; i < count; ++i)
        window->timerCallback();
}

juce::Image EditorWindow::snapshot (const juce::String& name)
{
    auto image = renderComponent (*window);
    saveForInspection (image, name);
    return image;
}

void EditorWindow::send (juce::Point<int> windowPosition, juce::ModifierKeys modifiers)
{
    auto* peer = window->getPeer();

    // Without a peer, which only a window on the desktop has, there is nothing to route the event
    // through, so it is dropped.
    if (peer == nullptr)
        return;

    const auto now = juce::Time::currentTimeMillis();
    // The position is window-local and converted to float. Every event is stamped with the current
    // time.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, windowPosition.toFloat(),
                            modifiers, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now);
}

void EditorWindow::moveMouseTo (juce::Point<int> windowPosition)
{
    // The framework reads the live pointer position from the server but learns the component
    // under the pointer from events, so move both.
    juce::Desktop::setMousePosition (window->localPointToGlobal (windowPosition));
    send (windowPosition, {});
}

void EditorWindow::click (juce::Point<int> windowPosition, juce::ModifierKeys modifiers)
{
    const auto previous = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = modifiers;
    // The first event has no button, so the framework first learns the component under the
    // pointer. The second presses the left button and the third releases it.
    send (windowPosition, {});
    send (windowPosition, modifiers.withFlags (juce::ModifierKeys::leftButtonModifier));
    send (windowPosition, modifiers);
    juce::ModifierKeys::currentModifiers = previous;
}

void EditorWindow::drag (juce::Point<int> from, std::initializer_list<juce::Point<int>> through,
                         juce::ModifierKeys modifiers)
{
    const auto previous = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = modifiers;
    const auto down = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    // If `through` is empty, the release happens at `from`, because `last` is still `from`.
    send (from, modifiers);
    send (from, down);
    auto last = from;

    for (const auto& point : through)
    {
        send (point, down);
        last = point;
    }

    send (last, modifiers);
    juce::ModifierKeys::currentModifiers = previous;
}

void EditorWindow::moveMouseTo (juce::Component& component, juce::Point<int> position)
{
    moveMouseTo (window->getLocalPoint (&component, position));
}

juce::Point<int> EditorWindow::centreOf (juce::Component& component)
{
    return window->getLocalPoint (&component, component.getLocalBounds().getCentre());
}

bool nearlyEqual (juce::Colour a, juce::Colour b, int tolerance)
{
    // Every channel, alpha included, must be within the tolerance. For example, with tolerance 2 a
    // red of 100 matches 102 but not 103.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;

    // The area is half-open: the right and bottom edges are excluded, so an empty area counts 0.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (nearlyEqual (image.getPixelAt (x, y), colour, tolerance))
                ++count;

    return count;
}
