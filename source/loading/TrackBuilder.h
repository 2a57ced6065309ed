#pragma once

#include "engine/LoadFailure.h"
#include "engine/TrackSlot.h"

#include <juce_audio_formats/juce_audio_formats.h>

class LoadProgress;

/** Making a complete track from a file, away from the processor's slots, so that it can run
    on any thread while the slots play on; the processor swaps the result in afterwards. */
namespace TrackBuilder
{
/** Makes `track` the file's audio at `rate`, with its waveform, loudness and true peak, and
    marks it loaded. Subnormal numbers are flushed to zero while it runs, as on the audio
    thread, so that a track ending in digital silence costs no more than one that does not.
    With a progress, reports how far it has come and gives up with LoadFailure::cancelled soon
    after a cancel. Throws nothing; on failure `track` is left empty. */
LoadFailure build (juce::AudioFormatManager& formats, const juce::File& file, double rate,
                   LoadProgress* progress, TrackSlot& track) noexcept;

/** Makes the slot's playing audio its file audio at `rate`. When the rates match the two
    share one storage, so a track is held once; otherwise the playing audio is a converted
    copy. Returns false, leaving playAudio empty, when the converted audio does not fit a
    buffer or memory, or the load was cancelled. */
bool convertToRate (TrackSlot& track, double rate, LoadProgress* progress = nullptr);
} // namespace TrackBuilder
