#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <optional>

/** Where an uncompressed file's samples lie, as the framework's own WAV and AIFF parsers
    found them. The framework's streaming readers keep these values private; its
    memory-mapped readers, made from the same parse, carry them, and are only constructed
    here, never mapped. */
struct PcmLayout
{
    int64_t channels = 0;
    int64_t bitsPerSample = 0;
    bool floatingPoint = false;
    int frameBytes = 0;
    int64_t dataStart = 0;
    int64_t claimedFrames = 0;

    /** The layout of the file as the format parses it, or nothing when the format has no
        memory-mapped reader or does not find samples in the file. */
    static std::optional<PcmLayout> find (juce::AudioFormat& format, const juce::File& file);

    /** True when a reader describes the same samples as this layout, so that the layout
        stands for what that reader will read. */
    bool matches (const juce::AudioFormatReader& reader) const noexcept;
};
