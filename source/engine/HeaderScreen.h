#pragma once

#include <juce_core/juce_core.h>

/** Fields of a WAV or AIFF header on which the framework's readers fail while they are
    being made, before any check on the reader can run:
    - some metadata chunks (WAV "bext", "smpl", "inst", "INST", "cue ", AIFF "INST") get a
      buffer of the size they declare before they are read: a few bytes can ask for four
      gigabytes, and where that memory is refused the reader writes through a null pointer;
    - a WAV format chunk with a bit-depth field above 64 has its frame size computed as
      byte rate / sample rate, which traps for a byte rate of -2^31 and a rate of -1.
    The screen walks the chunks the way those readers do. */
namespace HeaderScreen
{
/** False when a RIFF, RF64 or AIFF stream holds such a field; true for anything else.
    Reads from the stream's current position. */
bool passes (juce::InputStream& stream);
} // namespace HeaderScreen
