#include "export/FolderOpener.h"

#include "basics/DesktopOpener.h"

bool openFolderInFileBrowser (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return false;

    // The absolute path cannot be mistaken for an option by the opener.
    return openWithDesktop (folder.getFullPathName());
}
