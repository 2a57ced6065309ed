#include "support/ComponentTesting.h"

#include "support/TestEnvironment.h"

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position,
                               juce::ModifierKeys modifiers, int numberOfClicks)
{
    const auto now = juce::Time::getCurrentTime();
    const auto point = position.toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(), point, modifiers,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, point, now,
             numberOfClicks, false };
}

void clickAt (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers)
{
    component.mouseDown (mouseEventAt (component, position, modifiers));
    component.mouseUp (mouseEventAt (component, position, modifiers.withoutMouseButtons()));
}

juce::Image renderComponent (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

void saveForInspection (const juce::Image& image, const juce::String& name)
{
    const auto file = testOutputFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

// The framework's own way to run its message loop for a while is compiled only where modal
// loops are allowed, which the product's code is not; this is the same loop, built on the step
// the framework's message loops share.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::currentTimeMillis() + milliseconds;

    do
    {
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::currentTimeMillis() < end);
}
