#include "exportfile/ExportFilePlacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace
{
enum class Renamed
{
    done,
    nameTaken,
    failed
};

juce::String plainErrno (int error)
{
    const juce::String message (std::strerror (error));
    return message.substring (0, 1).toLowerCase() + message.substring (1);
}

#if JUCE_WINDOWS
Renamed renameWithoutReplacing (const juce::File& from, const juce::File& to, juce::String& failure)
{
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
    if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), 0))
        return Renamed::done;

    const auto error = GetLastError();

    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return Renamed::nameTaken;

    failure = "it could not be renamed";
    return Renamed::failed;
}
#else
Renamed renameWithoutReplacing (const juce::File& from, const juce::File& to, juce::String& failure)
{
    const auto* source = from.getFullPathName().toRawUTF8();
    const auto* target = to.getFullPathName().toRawUTF8();

    // A hard link is made only under a free name, atomically; the temporary name then goes.
    if (::link (source, target) == 0)
    {
        ::unlink (source);
        return Renamed::done;
    }

    if (errno == EEXIST)
        return Renamed::nameTaken;

    // Some file systems (FAT on a memory stick, some network shares) have no hard links:
    // there a rename after a check is the best they offer.
    if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EMLINK)
    {
        if (to.exists())
            return Renamed::nameTaken;

        if (std::rename (source, target) == 0)
            return Renamed::done;
    }

    failure = "it could not be renamed: " + plainErrno (errno);
    return Renamed::failed;
}
#endif

// Far more sets than anyone exports into one folder; it only bounds the search.
constexpr int largestSuffix = 100000;
} // namespace

namespace ExportFilePlacement
{
juce::File temporaryFileFor (const juce::File& folder, const juce::String& baseName)
{
    return folder.getNonexistentChildFile ("." + baseName + ".wav", ".part", false);
}

juce::String freeSuffix (const juce::File& folder, const juce::StringArray& baseNames)
{
    const auto isFree = [&] (const juce::String& suffix)
    {
        for (const auto& base : baseNames)
            if (folder.getChildFile (base + suffix + ".wav").exists())
                return false;

        return true;
    };

    if (isFree ({}))
        return {};

    for (int number = 2; number < largestSuffix; ++number)
        if (isFree (juce::String (number)))
            return juce::String (number);

    return juce::String (largestSuffix);
}

juce::File giveFinalName (const juce::File& temporary, const juce::File& folder, const juce::String& baseName, juce::String& failure)
{
    const auto target = folder.getChildFile (baseName + ".wav");

    switch (renameWithoutReplacing (temporary, target, failure))
    {
        case Renamed::done:
            return target;
        case Renamed::nameTaken:
            failure = "another file took its name while it was written";
            return {};
        case Renamed::failed:
            break;
    }

    return {};
}
} // namespace ExportFilePlacement
