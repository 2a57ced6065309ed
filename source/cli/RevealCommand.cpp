#include "cli/RevealCommand.h"

#include "cli/Arguments.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/HelpText.h"
#include "engine/QuenlarAudioProcessor.h"

int runRevealCommand (const juce::StringArray& arguments)
{
    const auto parsed = Arguments::parse (arguments, {{"help", false}});

    if (parsed.error.isNotEmpty())
        return Console::usageError ("reveal", parsed.error);

    if (parsed.has ("help"))
    {
        Console::printResult (HelpText::reveal());
        return ExitStatus::success;
    }

    if (parsed.operands.isEmpty())
        return Console::usageError ("reveal", "no file given");

    QuenlarAudioProcessor processor;
    int failures = 0;

    for (const auto& given : parsed.operands)
    {
        const auto file = Arguments::fileFromOperand (given);
        juce::String failure;

        if (file.isDirectory())
            failure = "is a folder, not a file";
        else if (! file.existsAsFile())
            failure = "no such file";
        else if (const auto name = processor.readStoredName (file); name.isNotEmpty())
            Console::printResult (given + "\t" + name);
        else
            failure = "no stored name found";

        if (failure.isNotEmpty())
        {
            Console::printFileFailure (given, failure);
            ++failures;
        }
    }

    return failures > 0 ? ExitStatus::someFilesFailed : ExitStatus::success;
}
