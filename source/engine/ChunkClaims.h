#pragma once

#include <juce_core/juce_core.h>

/** The framework's WAV and AIFF readers give some metadata chunks (WAV "bext", "smpl",
    "inst", "INST", "cue ", AIFF "INST") a buffer of the size the chunk declares before
    reading it: a few bytes can ask for four gigabytes, and where that memory is refused
    the reader writes through a null pointer. This walks the chunks as those readers do. */
namespace ChunkClaims
{
/** False when a RIFF, RF64 or AIFF stream has such a chunk declaring more bytes than
    follow its header; true for anything else. Reads from the stream's current position. */
bool fitStream (juce::InputStream& stream);
} // namespace ChunkClaims
