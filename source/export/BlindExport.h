#pragma once

#include "exportfile/AnswerKey.h"
#include "exportfile/ExportAudio.h"
#include "export/ExportObserver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QuenlarAudioProcessor;

/** A file the export wrote: its row, the slot the row showed, and where it went. */
struct WrittenFile
{
    int row = 0;
    int slot = 0;
    juce::File file;
};

/** What an export came to: the files it set out to write and where, the files written, the
    rows that could not be written and why, and the written files in which samples beyond
    full scale had to be clamped. */
struct ExportOutcome
{
    struct ClippedFile
    {
        juce::String fileName;
        int64_t samples = 0;
    };

    juce::File folder;
    int attempted = 0;
    int written = 0;
    juce::StringArray failedFiles;
    std::vector<WrittenFile> writtenFiles;

    /** Why each of failedFiles could not be written, in the same order. */
    juce::StringArray failureReasons;
    std::vector<ClippedFile> clippedFiles;

    /** For a sealed export, the rows of its answer key: one per written file. */
    std::vector<AnswerKey::Entry> sealedFiles;

    /** The export was asked to stop before it had tried every file. */
    bool cancelled = false;

    /** For a sealed export with an answer key file: whether the key, with every written
        file, is saved there. */
    bool answerKeySaved = false;

    /** Whether there is anything the user should be told: a failure or clipping. */
    bool needsAttention() const { return ! failedFiles.isEmpty() || ! clippedFiles.empty(); }

    /** One plain line per failure and per clipped file; empty for a clean export. */
    juce::String describe() const;

    /** What the user reads at the end: how many files were written to which folder, then
        what went wrong with which file. */
    juce::String summary() const;
};

/** What an exported file's samples are. */
enum class ExportSamples
{
    /** Blind: every file covers the stretch of the timeline where every track has audio (or
        the loop region when there is one), fades in and out over 10 ms, and is dithered to
        the export's word length (BlindSamples). */
    commonSpan,

    /** Blind, but every file covers the whole timeline, the shorter tracks padded with
        dithered silence: whole tracks, whose lengths may identify them. */
    wholeTracks,

    /** The tracks' samples times their gains, bit for bit, over the whole timeline, with
        nothing added: exact, but a source's word length or length may show. */
    exact
};

/** What an export is asked to do: the folder, the row order (which slot each row shows),
    the name typed for the files, the seal for a sealed export and what the samples are. */
struct ExportRequest
{
    ExportRequest (juce::File folderToWrite, std::vector<int> rows, juce::String name,
                   const SealedName::SealKey* sealKey = nullptr, ExportSamples what = ExportSamples::commonSpan)
        : folder (std::move (folderToWrite))
        , rowOrder (std::move (rows))
        , typedName (std::move (name))
        , seal (sealKey)
        , samples (what)
    {
    }

    juce::File folder;
    std::vector<int> rowOrder;
    juce::String typedName;
    const SealedName::SealKey* seal = nullptr;
    ExportSamples samples = ExportSamples::commonSpan;

    /** With a seal: where the answer key goes, and the time it records. The key is saved
        before the first file is written, again after each file, and marked complete at
        the end, so that it reveals whatever an interrupted export wrote. */
    juce::File answerKeyFile;
    juce::Time exported;

    /** When set, every file's dither follows from it and its row, so that an export can be
        repeated byte for byte (the console program's --seed); else each file gets a fresh
        random seed. */
    std::optional<uint64_t> ditherSeed;
};

/** Writes every loaded row of the blind comparison into the request's folder as
    "<Name>_<Letter><suffix>.wav" (or "<Letter><suffix>.wav"), with one suffix for the whole
    export (ExportFilePlacement::freeSuffix), each carrying its track's original name in a
    name field of one size for the whole export (so every file has the same size). Each file
    is written under a hidden temporary name and renamed to its letter name only when it is
    complete and on the disk; existing files are never replaced. The tracks are read a block
    at a time under trackStorageLock, so this may run on any thread while the window and the audio
    go on; a track that changes meanwhile fails its file. Reports to the observer and stops
    when it asks. Opens nothing and throws nothing. */
ExportOutcome runExport (QuenlarAudioProcessor& processor, const ExportRequest& request, ExportObserver* observer = nullptr);

/** The export as one synchronous call: runExport, then the folder opened when something was
    written. onClose is called when the export needs no words (nothing failed, nothing
    clipped); otherwise the caller shows the outcome. An empty folder (a cancelled chooser)
    does nothing at all. With a seal every name is stored sealed under it and the outcome
    lists what the answer key needs. Throws nothing. */
ExportOutcome exportToFolder (QuenlarAudioProcessor& processor,
                              const juce::File& folder,
                              const std::vector<int>& rowOrder,
                              const juce::String& typedName,
                              const std::function<void()>& onClose,
                              const SealedName::SealKey* seal = nullptr,
                              ExportSamples samples = ExportSamples::commonSpan);

/** The pieces of an export, each usable on its own. */
namespace BlindExport
{
/** What the export panel and the console program say of the options other than the
    default. */
const juce::String wholeTracksWarning{"Whole tracks: the files' lengths may tell which track is which."};
const juce::String exactSamplesWarning{"Exact samples: a file's word length, gain or length may reveal its source."};
const juce::String answerKeyBesideFilesWarning{"Warning: the answer key is in the export folder: whoever receives the folder can reveal the names."};
const juce::String noCommonSpan{"the tracks share no stretch of the timeline: set a loop over the part to compare, or keep whole tracks"};

/** "Name_" for a typed name, trimmed and stripped of characters a file name may not hold;
    empty when nothing usable was typed. */
juce::String fileNamePrefix (const juce::String& typedName);

/** The letter of a row as the window shows it: "A" for row 0. */
juce::String rowLetter (int row);

/** The gain a slot is written with: its matched gain times the match's output gain while a
    match is applied (the level the user lowered the output to is not part of it), else 1. */
float exportGain (const QuenlarAudioProcessor& processor, int slot);

/** The size of the name field every file of an export of the loaded tracks shares, so that
    no file's size tells its name's length. */
size_t nameFieldBytes (const QuenlarAudioProcessor& processor);

/** A slot's audio as it is exported: as many channels as the widest loaded track (a mono
    track repeated in each), spanning the timeline from 0 to the latest track end, with the
    track at its offset (silence before and after it, frames before the start left out),
    times the gain. */
ExportAudio exportAudio (const QuenlarAudioProcessor& processor, int slot);
} // namespace BlindExport
