#include "engine/PreferencesLocation.h"

#include "engine/MusicFolder.h"
#include "engine/SettingsFolder.h"

namespace PreferencesLocation
{
namespace
{
const char* const fileName = "Preferences.xml";

/** Removes the old place's folders once they hold nothing more: they were made for this
    file alone. Removing a folder fails while anything is in it, so others stay. */
void removeEmptyOldFolders (const juce::File& oldFile)
{
    const auto quenlarFolder = oldFile.getParentDirectory();

    if (! quenlarFolder.deleteFile())
        return;

    [[maybe_unused]] const auto removed = quenlarFolder.getParentDirectory().deleteFile();
}

bool moveInto (const juce::File& oldFile, const juce::File& newFile)
{
    if (! newFile.getParentDirectory().createDirectory().wasOk())
        return false;

    const auto partial = newFile.getParentDirectory().getNonexistentChildFile (".Preferences-moving", ".xml", false);

    // Renaming replaces what stands at the new name; another instance that moved the file
    // in the meantime keeps its own.
    if (! oldFile.copyFileTo (partial) || partial.getSize() != oldFile.getSize() || newFile.exists() || ! partial.moveFileTo (newFile))
    {
        [[maybe_unused]] const auto cleared = partial.deleteFile();
        return false;
    }

    if (oldFile.deleteFile())
        removeEmptyOldFolders (oldFile);

    return true;
}
} // namespace

juce::File current()
{
    return getUserSettingsFolder().getChildFile (fileName);
}

juce::File previous()
{
    // Joined as text, so that a music folder the system cannot name still gives the same
    // three names below the root, as earlier versions had it.
    const auto separator = juce::File::getSeparatorString();
    return juce::File (getUserMusicFolderPath() + separator + "Tolvane" + separator + "Quenlar" + separator + fileName);
}

juce::File fileToRead()
{
    const auto newFile = current();

    // Once the current place holds a file (or anything else by its name), the old place is
    // never looked at again.
    if (newFile.exists())
        return newFile;

    const auto oldFile = previous();

    if (oldFile.getFullPathName().isEmpty() || ! oldFile.existsAsFile())
        return newFile;

    // A move that another instance made first leaves the file at the new place too.
    return moveInto (oldFile, newFile) || newFile.existsAsFile() ? newFile : oldFile;
}
} // namespace PreferencesLocation
