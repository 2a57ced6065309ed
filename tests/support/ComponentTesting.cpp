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

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
