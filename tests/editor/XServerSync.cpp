// The framework's X11 declarations are only visible with its X headers included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "XServerSync.h"

#include <juce_gui_basics/juce_gui_basics.h>

void syncWithXServer()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync (windowSystem->getDisplay(), False);
}
