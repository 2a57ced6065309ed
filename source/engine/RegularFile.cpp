/*
 * Asks the standard filesystem whether a path names a regular file; any query error yields false.
 */
#include "engine/RegularFile.h"

#include <filesystem>
#include <system_error>

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    const auto regular = std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toStdString()), error);
    return regular && ! error;
}
