#pragma once

#include "decoding/LoadFailure.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** Fields of a WAV or AIFF header on which the framework's readers fail while they are
    being made, before any check on the reader can run:
    - some metadata chunks (WAV "bext", "smpl", "inst", "INST", "cue ", AIFF "INST") get a
      buffer of the size they declare before they are read: a few bytes can ask for four
      gigabytes, and where that memory is refused the reader writes through a null pointer;
    - a WAV format chunk with a bit-depth field above 64 has its frame size computed as
      byte rate / sample rate, which traps for a byte rate of -2^31 and a rate of -1;
    - an extensible WAV format with more than 128 channels has its unnamed channels given
      channel types past the last one the framework's type can hold.
    The screen walks the chunks the way those readers do. */
namespace HeaderScreen
{
constexpr uint16_t extensibleFormat = 0xfffe;
constexpr int maxExtensibleChannels = 128;

/** Why a RIFF, RF64 or AIFF stream holding such a field is refused (tooManyChannels or
    unsupported); none for anything else. Reads from the stream's current position. */
LoadFailure screen (juce::InputStream& stream);
} // namespace HeaderScreen
