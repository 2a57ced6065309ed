/*
 * Splits a subcommand's arguments into flags, option values and operands, and checks the numbers
 * and paths that options carry. parse walks the arguments once against the caller's Option table
 * and stops at the first problem, setting Parsed::error. Callers then read the result through has
 * and valueOf. parseHostRate builds on parseRate, while parseInteger and fileFromOperand each
 * convert a single value.
 */
#include "cli/Arguments.h"

#include "cli/HostRates.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Arguments
{
// Gives an empty string both for an option never given and for one given an empty value
// ("--name="); has tells the two apart.
juce::String Parsed::valueOf (const juce::String& name) const
{
    const auto found = values.find (name);
    return found != values.end() ? found->second : juce::String();
}

Parsed parse (const juce::StringArray& arguments, const std::vector<Option>& options)
{
    Parsed parsed;
    bool optionsEnded = false;

    // A linear search of the caller's table; if two entries share a name, the first one wins.
    const auto findOption = [&options] (const juce::String& name) -> const Option*
    {
        for (const auto& option : options)
            if (option.name == name)
                return &option;

        return nullptr;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone "-" is an operand by custom, never an option.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            parsed.operands.add (argument);
            continue;
        }

        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // "-h" is the only short option and is read as help. For "--to=x" the body is "to=x", the
        // name is "to" and the inline value is "x". A single-dash argument such as "-x" is never
        // looked up, so it reaches the unknown-option error.
        const auto body = argument == "-h" ? juce::String ("help") : argument.fromFirstOccurrenceOf ("--", false, false);
        const auto hasInlineValue = body.containsChar ('=');
        const auto name = hasInlineValue ? body.upToFirstOccurrenceOf ("=", false, false) : body;
        const auto* option = argument.startsWith ("--") || argument == "-h" ? findOption (name) : nullptr;

        if (option == nullptr)
        {
            parsed.error = "unknown option '" + argument + "'";
            return parsed;
        }

        // Repeating a flag leaves a single entry in flags.
        if (! option->takesValue)
        {
            if (hasInlineValue)
            {
                parsed.error = "option '--" + name + "' takes no value";
                return parsed;
            }

            parsed.flags.addIfNotAlreadyThere (name);
            continue;
        }

        // A later occurrence overwrites an earlier one. Only the first '=' splits the argument, so
        // "--name=a=b" gives "a=b".
        if (hasInlineValue)
        {
            parsed.values[name] = body.fromFirstOccurrenceOf ("=", false, false);
        }
        else if (i + 1 < arguments.size())
        {
            // The next argument is taken as the value even if it starts with a dash or is "--":
            // "--to --" sets to to "--".
            parsed.values[name] = arguments[++i];
        }
        else
        {
            parsed.error = "option '--" + name + "' needs a value";
            return parsed;
        }
    }

    // On an error, the returned Parsed holds only what was read before the bad argument.
    return parsed;
}

std::optional<double> parseRate (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return std::nullopt;

    // The whole trimmed text must be consumed, so "48000Hz" fails. ERANGE catches values out of
    // range and isfinite rejects "inf". The negated "> 0" test also refuses NaN, zero and
    // negatives.
    char* end = nullptr;
    // strtod sets errno only on failure, so errno is cleared first; otherwise a leftover value
    // would reject good input.
    errno = 0;
    const auto value = std::strtod (utf8.c_str(), &end);

    if (errno != 0 || end != utf8.c_str() + utf8.size() || ! std::isfinite (value) || ! (value > 0.0))
        return std::nullopt;

    return value;
}

HostRate parseHostRate (const juce::String& text)
{
    const auto rate = parseRate (text);

    if (! rate.has_value() || ! HostRates::isSupported (*rate))
        return {0.0, "--host-rate takes a sample rate from " + HostRates::describe() + ", not '" + text + "'"};

    return {*rate, {}};
}

std::optional<int64_t> parseInteger (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return std::nullopt;

    char* end = nullptr;
    errno = 0;
    // Base 10, with an optional sign. Overflow sets ERANGE and is refused, and "12.5" fails
    // because the '.' is left unconsumed.
    const auto value = std::strtoll (utf8.c_str(), &end, 10);

    if (errno != 0 || end != utf8.c_str() + utf8.size())
        return std::nullopt;

    return (int64_t) value;
}

juce::File fileFromOperand (const juce::String& operand)
{
    // getChildFile keeps an absolute operand as it is and resolves a relative one against the
    // current working folder.
    return juce::File::getCurrentWorkingDirectory().getChildFile (operand);
}
} // namespace Arguments
