#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/ExportCommand.h"
#include "cli/HelpText.h"
#include "cli/MeasureCommand.h"
#include "cli/RevealCommand.h"

#include <juce_events/juce_events.h>

#include <climits>
#include <exception>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
/** Every file loaded takes two buffers of its full length (the file's samples and the
    host-rate copy), freed again before the next file. By default the C library maps each
    such buffer fresh from the system and unmaps it on release, so each file pays for
    faulting its memory in anew; a third of measuring's time went there. Kept in one heap
    that is not trimmed, the memory of one file is reused for the next. */
void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    mallopt (M_ARENA_MAX, 1);
    mallopt (M_MMAP_MAX, 0);
    mallopt (M_TRIM_THRESHOLD, INT_MAX);
#endif
}

int runCommand (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return Console::usageError ({}, "no command given");

    const auto command = arguments[0];
    juce::StringArray rest (arguments);
    rest.remove (0);

    if (command == "measure")
        return runMeasureCommand (rest);

    if (command == "export")
        return runExportCommand (rest);

    if (command == "reveal")
        return runRevealCommand (rest);

    if (command == "--help" || command == "-h" || command == "help")
    {
        if (command == "help" && ! rest.isEmpty())
            return runCommand (juce::StringArray{rest[0], "--help"});

        Console::printResult (HelpText::program());
        return ExitStatus::success;
    }

    if (command == "--version")
    {
        Console::printResult (HelpText::version());
        return ExitStatus::success;
    }

    if (command.startsWith ("-"))
        return Console::usageError ({}, "unknown option '" + command + "'");

    return Console::usageError ({}, "unknown command '" + command + "'");
}
} // namespace

int main (int argc, char** argv)
{
    keepFreedMemoryForReuse();

    // The processor is made as a host would make it: with the framework running.
    const juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    auto status = ExitStatus::someFilesFailed;

    try
    {
        status = runCommand (arguments);
    }
    catch (const std::bad_alloc&)
    {
        Console::printMessage ("quenlar: out of memory");
    }
    catch (const std::exception& error)
    {
        Console::printMessage (juce::String ("quenlar: ") + error.what());
    }

    // Output that never arrived is a failure, whatever the command made of its files.
    if (! Console::finishOutput() && (status == ExitStatus::success || status == ExitStatus::exportedWithClipping))
        return ExitStatus::someFilesFailed;

    return status;
}
