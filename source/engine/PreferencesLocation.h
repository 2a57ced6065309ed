#pragma once

#include <juce_core/juce_core.h>

/** Where the preferences file lives, and where earlier versions kept it. */
namespace PreferencesLocation
{
/** "Preferences.xml" in the user's settings folder. */
juce::File current();

/** Where earlier versions wrote it: Tolvane/Quenlar/Preferences.xml in the user's music
    folder. */
juce::File previous();

/** The file to read the preferences from. When only the previous place holds one, it is
    moved to the current place first: copied beside its new name and renamed into it, so
    that no half-written file ever stands there, and deleted from the old place only once
    the new one is complete. When the move cannot be made, the previous file is read where
    it is and stays there. */
juce::File fileToRead();
} // namespace PreferencesLocation
