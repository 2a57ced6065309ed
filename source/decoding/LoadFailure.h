#pragma once

/** Why a file was not loaded. */
enum class LoadFailure
{
    none,
    notAudio,        // no format reads it, or it holds no samples
    unsupported,     // a layout the framework's readers cannot read safely or correctly
    tooLong,         // more samples than a buffer holds, at the file's or the host's rate
    tooManyChannels, // more channels than TrackDecoder::maxChannels
    invalidSamples,  // a NaN, an infinite or an absurdly large sample
    outOfMemory,
    cancelled        // the load was called off before it finished
};
