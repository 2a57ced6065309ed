#include "editor/InfoOverlay.h"

InfoOverlay::InfoOverlay()
{
    setInterceptsMouseClicks (false, false);
}

void InfoOverlay::paint (juce::Graphics&) {}
