#include "cli/Console.h"

#include "cli/ExitStatus.h"

#include <cstdio>
#include <unistd.h>

namespace Console
{
namespace
{
void writeLine (std::FILE* stream, const juce::String& line)
{
    std::fputs (line.toRawUTF8(), stream);
    std::fputc ('\n', stream);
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
} // namespace Console
