#include "engine/SettingsFolder.h"

namespace
{
const char* const folderName = "Quenlar";
} // namespace

juce::File getUserSettingsFolder()
{
#if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (folderName);
#elif JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile (folderName);
#else
    // Read here rather than through the framework, whose Linux lookup takes this name from
    // the user-dirs file instead of the environment.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath (configured)
                          ? juce::File (configured)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    return base.getChildFile (folderName);
#endif
}
