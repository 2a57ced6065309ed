/*
 * Turns a load's failure reason or its phase into the short text a lane shows. Each function
 * returns an empty string where it has no text.
 */
#include "decoding/LoadFailureText.h"

juce::String describeLoadFailure (LoadFailure failure)
{
    switch (failure)
    {
        case LoadFailure::notAudio:
            return "Not an audio file";
        case LoadFailure::unsupported:
            return "Unsupported or damaged file";
        case LoadFailure::tooLong:
            return "Too long";
        case LoadFailure::tooManyChannels:
            return "Too many channels";
        case LoadFailure::invalidSamples:
            return "Invalid samples";
        case LoadFailure::outOfMemory:
            return "Not enough memory";
        // These break out to the empty return, so the lane shows no reason for a successful or
        // cancelled load.
        case LoadFailure::none:
        case LoadFailure::cancelled:
            break;
    }

    return {};
}

juce::String describeLoadPhase (LoadProgress::Phase phase)
{
    switch (phase)
    {
        case LoadProgress::Phase::decoding:
            return "Decoding";
        case LoadProgress::Phase::converting:
            return "Converting";
        case LoadProgress::Phase::measuring:
            return "Measuring";
    }

    // Reached only for a phase value outside the enum, such as an integer cast into it.
    return {};
}
