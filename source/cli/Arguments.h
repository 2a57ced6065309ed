#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

/** A subcommand's command line split into options and operands. Options are long
    ("--name value" or "--name=value"); "--" ends them, so that a file whose name starts
    with a dash can still be given. */
namespace Arguments
{
struct Option
{
    juce::String name; // without the dashes
    bool takesValue = false;
};

struct Parsed
{
    std::map<juce::String, juce::String> values;
    juce::StringArray flags;
    juce::StringArray operands;
    juce::String error; // empty when the line was understood

    bool has (const juce::String& name) const { return flags.contains (name) || values.count (name) > 0; }
    juce::String valueOf (const juce::String& name) const;
};

Parsed parse (const juce::StringArray& arguments, const std::vector<Option>& options);

/** A sample rate in Hz: a finite number above zero, nothing else in the text. */
std::optional<double> parseRate (const juce::String& text);

/** The value of --host-rate: a sample rate the plug-in supports (HostRates), or the
    reason it is refused, which names the supported rates. */
struct HostRate
{
    double rate = 0.0;
    juce::String problem; // empty when the rate is accepted
};

HostRate parseHostRate (const juce::String& text);

/** A whole number in 64 bits, nothing else in the text. */
std::optional<int64_t> parseInteger (const juce::String& text);

/** An operand as a file: relative to the working folder unless it is absolute. */
juce::File fileFromOperand (const juce::String& operand);
} // namespace Arguments
