#pragma once

#include "decoding/LoadFailure.h"
#include "track/TrackSlot.h"

#include <juce_audio_formats/juce_audio_formats.h>

class LoadProgress;

/** Making a complete track from a file, away from the processor's slots, so that it can run
    on any thread while the slots play on; the processor swaps the result in afterwards. */
namespace TrackBuilder
{
/** Makes `track` the file's audio at `rate`, with its waveform, loudness and true peak, and
    marks it loaded. Only the audio at `rate` is kept: a file of up to two channels is converted
    as it decodes, so that its audio at its own rate is never held whole; a file of more is
    released as soon as its downmix is converted. Subnormal numbers are flushed to zero while it runs, as on the audio
    thread, so that a track ending in digital silence costs no more than one that does not.
    With a progress, reports how far it has come and gives up with LoadFailure::cancelled soon
    after a cancel. Throws nothing; on failure `track` is left empty. */
LoadFailure build (juce::AudioFormatManager& formats, const juce::File& file, double rate,
                   LoadProgress* progress, TrackSlot& track) noexcept;

/** Makes `track` a loaded track `held` at another rate: its audio, held at heldRate, converted
    to `rate`, measured again, with the held track's name, file and file rate. For a track whose
    file is gone when the host's rate changes. Throws nothing; on failure `track` is left empty. */
LoadFailure rebuild (const TrackSlot& held, double heldRate, double rate, LoadProgress* progress,
                     TrackSlot& track) noexcept;
} // namespace TrackBuilder
