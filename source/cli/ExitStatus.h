#pragma once

/** The console program's exit statuses, as scripts test them. */
namespace ExitStatus
{
constexpr int success = 0;
constexpr int someFilesFailed = 1;
constexpr int usageError = 2;

/** Every file was exported, but samples of at least one went above full scale and were
    clipped: the files exist and are complete, yet they do not hold the tracks as they are.
    A failure of any file takes precedence. */
constexpr int exportedWithClipping = 3;
} // namespace ExitStatus
