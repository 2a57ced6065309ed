/*
 * Estimates free memory, taken from the system or from a limit set in scope. A load is admitted
 * only when its size plus an eighth and a fixed margin fits.
 */
#include "decoding/MemoryAdmission.h"

#include <juce_core/juce_core.h>

#include <atomic>

#if JUCE_WINDOWS
#include <windows.h>
#endif

namespace MemoryAdmission
{
namespace
{
/** Kept free beside a load: the window, the host and the other tracks go on meanwhile. */
constexpr int64_t marginBytes = 64 * 1024 * 1024;

// A value of -1 means no ScopedLimit is active, so availableBytes asks the system.
std::atomic<int64_t> limitBytes{-1};

int64_t systemAvailableBytes()
{
#if JUCE_WINDOWS
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof (status);
    return GlobalMemoryStatusEx (&status) ? (int64_t) status.ullAvailPhys : -1;
#elif JUCE_LINUX || JUCE_BSD
    // MemAvailable is given in kilobytes, hence the multiply by 1024. A file without that line
    // yields -1.
    const auto lines = juce::StringArray::fromLines (juce::File ("/proc/meminfo").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith ("MemAvailable:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;

    return -1;
#else
    return -1;
#endif
}
} // namespace

int64_t availableBytes()
{
    const auto limit = limitBytes.load();
    return limit >= 0 ? limit : systemAvailableBytes();
}

bool admits (int64_t bytes)
{
    const auto available = availableBytes();
    // For an 800 MiB load this asks for 800 + 100 + 64 = 964 MiB. When memory is unknown (-1),
    // every load is admitted.
    return available < 0 || bytes + bytes / 8 + marginBytes <= available;
}

ScopedLimit::ScopedLimit (int64_t bytes) noexcept
    : previous (limitBytes.exchange (bytes))
{
}

ScopedLimit::~ScopedLimit()
{
    // Putting back the value seen at construction lets nested limits unwind in order.
    limitBytes.store (previous);
}
} // namespace MemoryAdmission
