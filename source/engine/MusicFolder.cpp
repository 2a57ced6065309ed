/*
 * Returns the user's music folder path, from the Windows shell query into a fixed buffer, or from
 * the framework's special location elsewhere.
 */
#include "engine/MusicFolder.h"

#if JUCE_WINDOWS
#include <shlobj.h>
#include <windows.h>
#endif

juce::String getUserMusicFolderPath()
{
#if JUCE_WINDOWS
    WCHAR path[MAX_PATH + 1] = {};

    if (SHGetSpecialFolderPathW (nullptr, path, CSIDL_MYMUSIC, FALSE))
        return juce::String (path);

    return {};
#else
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getFullPathName();
#endif
}
