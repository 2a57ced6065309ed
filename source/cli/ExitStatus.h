#pragma once

/** The console program's exit statuses, as scripts test them. */
namespace ExitStatus
{
constexpr int success = 0;
constexpr int someFilesFailed = 1;
constexpr int usageError = 2;
} // namespace ExitStatus
