#include "exportfile/PrivateFile.h"

#if ! JUCE_WINDOWS
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PrivateFile
{
#if JUCE_WINDOWS
bool replaceWithText (const juce::File& file, const juce::String& text)
{
    // Files in the user's own folders are private to them by the folders' access lists.
    return file.replaceWithText (text, false, false, "\n");
}
#else
namespace
{
bool writeAll (int descriptor, const char* bytes, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (descriptor, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        bytes += written;
        size -= (size_t) written;
    }

    return true;
}
} // namespace

bool replaceWithText (const juce::File& file, const juce::String& text)
{
    const auto temporary = file.getParentDirectory().getNonexistentChildFile ("." + file.getFileName(), ".part", false);
    const auto* path = temporary.getFullPathName().toRawUTF8();

    // Made with its mode, so that no other user can open it between its creation and a chmod.
    const auto descriptor = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);

    if (descriptor < 0)
        return false;

    const auto* bytes = text.toRawUTF8();
    auto written = ::fchmod (descriptor, S_IRUSR | S_IWUSR) == 0 && writeAll (descriptor, bytes, text.getNumBytesAsUTF8());
    written = ::fsync (descriptor) == 0 && written;
    written = ::close (descriptor) == 0 && written;

    if (written && std::rename (path, file.getFullPathName().toRawUTF8()) == 0)
        return true;

    ::unlink (path);
    return false;
}
#endif
} // namespace PrivateFile
