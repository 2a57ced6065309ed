/*
 * Runs the reveal subcommand. It parses the options, loads the optional answer key once, then asks
 * revealFile about each operand using one shared processor's format manager. It prints
 * FILE<tab>text for each revealed file and a reason for each other file. Any failure, an
 * unreadable key included, gives the someFilesFailed status.
 */
#include "cli/RevealCommand.h"

#include "cli/Arguments.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/HelpText.h"
#include "engine/QuenlarAudioProcessor.h"
#include "exportfile/AnswerKey.h"
#include "exportfile/Reveal.h"

#include <optional>

namespace
{
/** Why a file revealed nothing, in the program's lower-case words. */
juce::String failureOf (const RevealResult& result, bool hasKey)
{
    // A sealed file read without a key gets a hint to use --key rather than the reveal's own text.
    if (result.sealed && ! hasKey)
        return "sealed: give its answer key with --key FILE";

    if (result.text == RevealText::noStoredName)
        return "no stored name found";

    // In all other cases the reveal's own text is used, with its first character lower-cased to
    // match the program's other messages.
    return result.text.substring (0, 1).toLowerCase() + result.text.substring (1);
}
} // namespace

int runRevealCommand (const juce::StringArray& arguments)
{
    const auto parsed = Arguments::parse (arguments, {{"help", false}, {"key", true}});

    if (parsed.error.isNotEmpty())
        return Console::usageError ("reveal", parsed.error);

    if (parsed.has ("help"))
    {
        Console::printResult (HelpText::reveal());
        return ExitStatus::success;
    }

    // An empty --key value is a usage error, checked before the operands.
    if (parsed.has ("key") && parsed.valueOf ("key").isEmpty())
        return Console::usageError ("reveal", "--key needs an answer key file");

    if (parsed.operands.isEmpty())
        return Console::usageError ("reveal", "no file given");

    std::optional<AnswerKey> answerKey;

    if (parsed.has ("key"))
    {
        const auto given = parsed.valueOf ("key");
        // A key that fails to load leaves the optional empty, which the check below catches.
        answerKey = AnswerKey::load (Arguments::fileFromOperand (given));

        // A key that cannot be read reveals nothing, rather than everything but the sealed.
        if (! answerKey)
        {
            Console::printFileFailure (given, "not a readable answer key; nothing revealed");
            return ExitStatus::someFilesFailed;
        }
    }

    // A single processor serves every file; only its format manager is used here.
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
        else if (const auto result = revealFile (processor.getFormatManager(), file, answerKey ? &*answerKey : nullptr); result.revealed)
        {
            Console::printResult (given + "\t" + result.text);

            if (result.warning.isNotEmpty())
                Console::printFileFailure (given, result.warning.substring (0, 1).toLowerCase() + result.warning.substring (1));
        }
        else
            failure = failureOf (result, answerKey.has_value());

        if (failure.isNotEmpty())
        {
            Console::printFileFailure (given, failure);
            ++failures;
        }
    }

    return failures > 0 ? ExitStatus::someFilesFailed : ExitStatus::success;
}
