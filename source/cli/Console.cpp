/*
 * Writes each line plus a newline to standard output or standard error, and remembers per stream
 * whether any write failed. writeLine sets the two flags, and finishOutput reads them once after
 * the command has run, so a failed write is reported at exit rather than at the line that failed.
 */
#include "cli/Console.h"

#include "cli/ExitStatus.h"

#include <cstdio>
#include <unistd.h>

namespace Console
{
namespace
{
bool outputFailed = false;
bool errorsFailed = false;

void writeLine (std::FILE* stream, const juce::String& line)
{
    // Both the text and its newline must go through: fputs signals failure with a negative value
    // and fputc with EOF.
    const auto written = std::fputs (line.toRawUTF8(), stream) >= 0 && std::fputc ('\n', stream) != EOF;

    if (! written)
        (stream == stdout ? outputFailed : errorsFailed) = true;
}
} // namespace

void printResult (const juce::String& line)
{
    writeLine (stdout, line);
}

void printMessage (const juce::String& line)
{
    writeLine (stderr, line);
}

void printFileFailure (const juce::String& file, const juce::String& reason)
{
    writeLine (stderr, "quenlar: " + file + ": " + reason);
}

int usageError (const juce::String& command, const juce::String& problem)
{
    const auto name = command.isEmpty() ? juce::String ("quenlar") : "quenlar " + command;
    writeLine (stderr, name + ": " + problem + " (see '" + name + " --help')");
    return ExitStatus::usageError;
}

bool errorsGoToTerminal()
{
    return isatty (STDERR_FILENO) == 1;
}

bool finishOutput()
{
    // Flushing first makes buffered data that never arrived count as a failure. Standard output is
    // settled before standard error is flushed, so its note is included in that flush.
    outputFailed = std::fflush (stdout) != 0 || std::ferror (stdout) != 0 || outputFailed;

    if (outputFailed)
        writeLine (stderr, "quenlar: results could not be written to standard output");

    errorsFailed = std::fflush (stderr) != 0 || std::ferror (stderr) != 0 || errorsFailed;
    return ! outputFailed && ! errorsFailed;
}
} // namespace Console
