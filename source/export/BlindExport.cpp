/*
 * Writes one WAV per loaded track, named by row letter, for a blind comparison. runExport turns a
 * failure to complete into a reported failure. runExportOrThrow first plans every file at once
 * while holding the processor's tracks, then writes the files one after another. Each file is fed
 * by a LockedTrackFeed, which copies a block at a time under the hold and refuses to continue once
 * its slot no longer holds the planned track. Files are written under a temporary name and get
 * their final name only when complete. With a seal, an answer key is saved before any file and
 * again after each sealed one.
 */
#include "export/BlindExport.h"

#include "basics/NoThrow.h"
#include "engine/QuenlarAudioProcessor.h"
#include "engine/RowOrder.h"
#include "exportfile/BlindSamples.h"
#include "exportfile/ExportFilePlacement.h"
#include "exportfile/ExportWavLayout.h"
#include "export/FolderOpener.h"

#include <optional>
#include <random>

namespace
{
constexpr int numRows = numSlots;

int widestLoadedTrack (const QuenlarAudioProcessor& processor)
{
    // Starting at 1 gives an export at least one channel. exportAudio hands this widest count to
    // every file.
    int channels = 1;

    for (int slot = 0; slot < numSlots; ++slot)
        if (processor.isSlotLoaded (slot))
            channels = juce::jmax (channels, processor.getTrack (slot).playAudio.getNumChannels());

    return channels;
}

size_t longestLoadedName (const QuenlarAudioProcessor& processor)
{
    // The longest loaded name is measured in UTF-8 bytes, and the name field is sized from it once
    // for the whole export.
    size_t longest = 0;

    for (int slot = 0; slot < numSlots; ++slot)
        if (processor.isSlotLoaded (slot))
            longest = juce::jmax (longest, processor.getTrack (slot).name.getNumBytesAsUTF8());

    return longest;
}

// exportFile and summary compare reasons against this text to tell a cancellation from other
// failures.
const juce::String cancelledReason{"the export was cancelled"};

/** The export's wait for the track storage gives up as soon as the observer asks it to stop,
    so that a cancelled export never waits behind a long conversion. */
StopRequest stopRequestOf (ExportObserver* observer)
{
    // The observer pointer is captured by value; a null observer never asks the wait to stop.
    return [observer]
    { return observer != nullptr && observer->shouldStop(); };
}

/** One file the export will write, as its track was when the export began. */
struct PlannedFile
{
    int row = 0;
    int slot = 0;
    juce::String name;
    juce::File sourceFile;
    const float* samples = nullptr; // tells the same buffer from a replacement
    int channels = 0;
    int64_t length = 0;
    ExportAudio audio;
};

/** Everything the export reads of the slots, read at once under trackStorageLock so that the
    files agree with each other: names, shapes, lengths and the rate. */
struct ExportPlan
{
    std::vector<PlannedFile> files;
    size_t nameFieldBytes = 0;
    double sampleRate = 0.0;
};

/** The stretch of the timeline every file of the export covers. */
BlindSamples::Span spanOf (const QuenlarAudioProcessor& processor, ExportSamples samples)
{
    const BlindSamples::Span timeline{0, processor.getPlayLength()};

    // Every mode but commonSpan covers the whole timeline, from 0 to the play length.
    if (samples != ExportSamples::commonSpan)
        return timeline;

    // An active loop wins, cut off at the timeline's end.
    if (const auto loop = processor.getLoopRegion(); loop.isActive())
        return {loop.start, std::min (loop.end, timeline.end)};

    std::vector<BlindSamples::TimelineTrack> tracks;

    for (int slot = 0; slot < numRows; ++slot)
        if (processor.isSlotLoaded (slot))
            tracks.push_back ({processor.getTrackOffset (slot), processor.getTrack (slot).playAudio.getNumSamples()});

    return BlindSamples::commonSpan (tracks);
}

int wordBitsOf (const QuenlarAudioProcessor& processor, ExportSamples samples)
{
    // Exact export passes 0 as word bits. Other modes derive them from every loaded track's source
    // PCM bits.
    if (samples == ExportSamples::exact)
        return 0;

    std::vector<int> sources;

    for (int slot = 0; slot < numSlots; ++slot)
        if (processor.isSlotLoaded (slot))
            sources.push_back (processor.getTrack (slot).sourcePcmBits);

    return BlindSamples::exportWordBits (sources);
}

/** A seed of its own for each file, so that no two files share their dither. */
uint64_t freshDitherSeed()
{
    std::random_device device;
    // Each 32-bit draw fills one half of the 64-bit seed.
    return ((uint64_t) device() << 32) ^ (uint64_t) device();
}

ExportPlan planExport (const QuenlarAudioProcessor& processor, const ExportRequest& request)
{
    const auto samples = request.samples;
    ExportPlan plan;
    plan.nameFieldBytes = BlindExport::nameFieldBytes (processor);
    plan.sampleRate = processor.getHostSampleRate();

    const auto span = spanOf (processor, samples);
    const auto wordBits = wordBitsOf (processor, samples);
    // Only commonSpan exports get fade frames, computed from the host rate and the span's length.
    const auto fade = samples == ExportSamples::commonSpan ? BlindSamples::fadeFrames (plan.sampleRate, span.length()) : 0;

    for (int row = 0; row < numRows; ++row)
    {
        const auto slot = RowOrder::slotForRow (request.rowOrder, row);

        if (! processor.isSlotLoaded (slot))
            continue;

        const auto& track = processor.getTrack (slot);
        PlannedFile file;
        file.row = row;
        file.slot = slot;
        file.name = track.name;
        file.sourceFile = track.file;
        file.channels = track.playAudio.getNumChannels();
        file.samples = file.channels > 0 ? track.playAudio.getReadPointer (0) : nullptr;
        file.length = track.playAudio.getNumSamples();
        file.audio = BlindExport::exportAudio (processor, slot);
        // The plan keeps no track buffer as the source; exportFile attaches a LockedTrackFeed
        // instead.
        file.audio.source = nullptr;
        file.audio.numSamples = span.length();
        // Offsets are moved so that the span starts at 0: a track at offset 1000, with a span
        // starting at 400, gets offset 600.
        file.audio.offset -= span.start;
        file.audio.wordBits = wordBits;
        // With a seed in the request, each row's dither is derived from that seed and the row.
        // Without one, each file draws a fresh seed.
        file.audio.ditherSeed = request.ditherSeed ? BlindSamples::ditherNoise (*request.ditherSeed, row, 0) : freshDitherSeed();
        file.audio.fadeFrames = fade;
        plan.files.push_back (std::move (file));
    }

    return plan;
}

/** Copies a planned track's samples for the writer under trackStorageLock, a block at a time, so
    that the lock is never held while the disk is written, and refuses to go on when the
    slot no longer holds the planned track (removed, replaced, or converted to a new rate). */
class LockedTrackFeed : public ExportAudioFeed
{
public:
    LockedTrackFeed (QuenlarAudioProcessor& processorToUse, const PlannedFile& fileToFeed, double rate, ExportObserver* observerToUse)
        : processor (processorToUse)
        , planned (fileToFeed)
        , sampleRate (rate)
        , observer (observerToUse)
    {
    }

    bool copy (int64_t start, int count, juce::AudioBuffer<float>& into, juce::String& reason) override
    {
        if (observer != nullptr)
        {
            // The observer hears of progress before each block, then gets its chance to cancel.
            observer->framesWritten (start);

            if (observer->shouldStop())
            {
                reason = cancelledReason;
                return false;
            }
        }

        // copied stays false when the hold was refused or the track changed, and the writer then
        // stops with the reason set.
        auto copied = false;

        const auto held = processor.holdTracks (stopRequestOf (observer), [&]
                                                {
            if (! holdsPlannedTrack())
            {
                reason = "its track changed while it was written";
                return;
            }

            const auto& audio = processor.getTrack (planned.slot).playAudio;
            // Frames are clipped to what remains of the planned track: start 990, count 64 and
            // length 1000 give 10, and a start past the end gives 0.
            const auto frames = (int) juce::jlimit<int64_t> (0, count, planned.length - start);
            into.setSize (planned.channels, frames, false, false, true);

            for (int channel = 0; channel < planned.channels; ++channel)
                into.copyFrom (channel, 0, audio, channel, (int) start, frames);

            copied = true; });

        // holdTracks fails only when the stop request ended its wait, so the failure is reported
        // as a cancellation.
        if (! held)
            reason = cancelledReason;

        return copied;
    }

private:
    bool holdsPlannedTrack() const
    {
        const auto& slot = processor.getTrack (planned.slot);

        // Everything recorded at planning must still match, down to the first channel's buffer
        // pointer and the host rate, so a replacement of the same size or a conversion is caught.
        return slot.loaded && slot.playAudio.getNumChannels() == planned.channels && slot.playAudio.getNumSamples() == planned.length && (planned.channels == 0 || slot.playAudio.getReadPointer (0) == planned.samples) && slot.file == planned.sourceFile && juce::exactlyEqual (processor.getHostSampleRate(), sampleRate);
    }

    QuenlarAudioProcessor& processor;
    // This refers to a PlannedFile in the plan, which outlives the feed that exportFile creates on
    // its stack.
    const PlannedFile& planned;
    double sampleRate;
    ExportObserver* observer;
};

/** Writes one planned file under its temporary name and gives it its letter name once it
    is complete; whatever fails, no temporary is left. */
void exportFile (QuenlarAudioProcessor& processor, const ExportRequest& request, const ExportPlan& plan,
                 const PlannedFile& planned, const juce::String& prefix, const juce::String& suffix,
                 ExportObserver* observer, ExportOutcome& outcome)
{
    const auto baseName = prefix + BlindExport::rowLetter (planned.row) + suffix;
    const auto temporary = ExportFilePlacement::temporaryFileFor (request.folder, baseName);

    LockedTrackFeed feed (processor, planned, plan.sampleRate, observer);
    auto audio = planned.audio;
    audio.feed = &feed;

    auto result = processor.writeExportWav (audio, temporary, planned.name, plan.nameFieldBytes, request.seal,
                                            BlindExport::rowLetter (planned.row));
    juce::File file;

    // A final name is tried only after a successful write; a default File from either step means
    // the file failed.
    if (result)
        file = ExportFilePlacement::giveFinalName (temporary, request.folder, baseName, result.failure);

    if (file == juce::File())
    {
        // The temporary is deleted on every failure, so nothing half-written is left behind.
        temporary.deleteFile();
        outcome.failedFiles.add (baseName + ".wav");
        outcome.failureReasons.add (result.failure.isNotEmpty() ? result.failure : "it could not be completed");
        // cancelled is set from this file's reason alone, so a cancellation is told apart from
        // other failures.
        outcome.cancelled = result.failure == cancelledReason;
        return;
    }

    ++outcome.written;
    outcome.writtenFiles.push_back ({planned.row, planned.slot, file});

    if (request.seal != nullptr)
        outcome.sealedFiles.push_back ({BlindExport::rowLetter (planned.row), file.getFileName(), SealedName::fileSha256 (file), planned.name});

    if (result.clippedSamples > 0)
        outcome.clippedFiles.push_back ({file.getFileName(), result.clippedSamples});
}

ExportOutcome runExportOrThrow (QuenlarAudioProcessor& processor, const ExportRequest& request, ExportObserver* observer)
{
    // The gains can make a quiet track's samples subnormal on their way to 24 bits, where
    // they round to zero anyway; flushed, they cost no time.
    const juce::ScopedNoDenormals noDenormals;

    ExportOutcome outcome;
    outcome.folder = request.folder;

    ExportPlan plan;

    // Planning happens in one hold, so all files agree on names, shapes and rate. A refused hold
    // means the export was cancelled before anything was written.
    if (! processor.holdTracks (stopRequestOf (observer), [&]
                                { plan = planExport (processor, request); }))
    {
        outcome.cancelled = true;
        return outcome;
    }

    outcome.attempted = (int) plan.files.size();

    if (plan.files.empty())
        return outcome;

    // All files share the span's length, so the first file tells whether the loaded tracks overlap
    // at all.
    if (request.samples == ExportSamples::commonSpan && plan.files.front().audio.numSamples <= 0)
    {
        outcome.failedFiles.add ("The export");
        outcome.failureReasons.add (BlindExport::noCommonSpan);
        return outcome;
    }

    if (! request.folder.isDirectory())
        (void) request.folder.createDirectory();

    if (observer != nullptr)
        observer->exportStarted (outcome.attempted, plan.files.front().audio.numSamples);

    const auto prefix = BlindExport::fileNamePrefix (request.typedName);
    juce::StringArray baseNames;

    for (const auto& planned : plan.files)
        baseNames.add (prefix + BlindExport::rowLetter (planned.row));

    // One suffix is chosen against all base names at once, so every file of one export shares it.
    const auto suffix = ExportFilePlacement::freeSuffix (request.folder, baseNames);

    // The key exists before any sealed file does, so that no file is ever sealed under a
    // key that is kept nowhere.
    std::optional<AnswerKey> answerKey;

    if (request.seal != nullptr && request.answerKeyFile != juce::File())
    {
        // The key is first saved with no entries and marked incomplete.
        answerKey = AnswerKey{*request.seal, request.exported, {}, false};

        if (! answerKey->save (request.answerKeyFile))
        {
            outcome.failedFiles.add ("The answer key");
            outcome.failureReasons.add ("it could not be saved to " + request.answerKeyFile.getFullPathName() + ", so nothing was sealed");
            return outcome;
        }
    }

    int finished = 0;
    auto keyKept = true;

    for (const auto& planned : plan.files)
    {
        const auto sealedBefore = outcome.sealedFiles.size();
        exportFile (processor, request, plan, planned, prefix, suffix, observer, outcome);

        // The key is saved again after each file that added a sealed entry, so the key on disk
        // lists every sealed file so far.
        if (answerKey && outcome.sealedFiles.size() != sealedBefore)
        {
            answerKey->entries = outcome.sealedFiles;
            keyKept = answerKey->save (request.answerKeyFile);
        }

        ++finished;

        if (observer != nullptr)
            observer->fileFinished (finished);

        // Writing stops on a cancellation, or as soon as the key could not be kept, so no further
        // file is sealed under a key that was not saved.
        if (outcome.cancelled || ! keyKept)
            break;
    }

    if (answerKey)
    {
        // The key is complete only when it was always saved, nothing was cancelled and every
        // planned file was tried.
        answerKey->complete = keyKept && ! outcome.cancelled && finished == outcome.attempted;
        outcome.answerKeySaved = keyKept && answerKey->save (request.answerKeyFile);
    }

    return outcome;
}
} // namespace

namespace BlindExport
{
juce::String fileNamePrefix (const juce::String& typedName)
{
    const auto name = juce::File::createLegalFileName (typedName.trim());
    // A name that reduces to nothing gives no prefix at all; any other name is followed by an
    // underscore.
    return name.isNotEmpty() ? name + "_" : juce::String();
}

juce::String rowLetter (int row)
{
    // Row 0 gives "A" and row 9 gives "J".
    return juce::String::charToString ((juce::juce_wchar) ('A' + row));
}

float exportGain (const QuenlarAudioProcessor& processor, int slot)
{
    // Without an applied match, each file is written at unity gain.
    if (! processor.matchApplied())
        return 1.0f;

    return processor.trackGain (slot) * processor.outputGainCeiling();
}

size_t nameFieldBytes (const QuenlarAudioProcessor& processor)
{
    return ExportWavLayout::paddedNameBytes (longestLoadedName (processor));
}

ExportAudio exportAudio (const QuenlarAudioProcessor& processor, int slot)
{
    // Every file spans the whole timeline, each track at its offset, so that the files line
    // up with each other as the tracks play.
    return {&processor.getTrack (slot).playAudio, widestLoadedTrack (processor), processor.getPlayLength(),
            exportGain (processor, slot), processor.getTrackOffset (slot)};
}
} // namespace BlindExport

juce::String ExportOutcome::describe() const
{
    juce::StringArray lines;

    // failedFiles and failureReasons are filled in pairs, so entry i of one belongs to entry i of
    // the other.
    for (int i = 0; i < failedFiles.size(); ++i)
        lines.add (failedFiles[i] + " could not be written: " + failureReasons[i] + ".");

    for (const auto& clipped : clippedFiles)
        lines.add (clipped.fileName + ": " + juce::String (clipped.samples) + (clipped.samples == 1 ? " sample" : " samples") + " above full scale clipped.");

    return lines.joinIntoString ("\n");
}

juce::String ExportOutcome::summary() const
{
    if (attempted == 0)
        return cancelled ? "The export was cancelled: nothing was written." : "No track is loaded: nothing was written.";

    juce::StringArray lines;
    lines.add ((cancelled ? "Export cancelled: " : "") + juce::String (written) + " of " + juce::String (attempted) + (attempted == 1 ? " file" : " files") + " written to " + folder.getFullPathName() + ".");

    // A cancellation is said once, in the first line, not again for the file it stopped.
    for (int i = 0; i < failedFiles.size(); ++i)
        if (! (cancelled && failureReasons[i] == cancelledReason))
            lines.add (failedFiles[i] + " could not be written: " + failureReasons[i] + ".");

    for (const auto& clipped : clippedFiles)
        lines.add (clipped.fileName + ": " + juce::String (clipped.samples) + (clipped.samples == 1 ? " sample" : " samples") + " above full scale clipped.");

    return lines.joinIntoString ("\n");
}

ExportOutcome runExport (QuenlarAudioProcessor& processor, const ExportRequest& request, ExportObserver* observer)
{
    ExportOutcome outcome;

    // An empty folder path returns an outcome with nothing attempted.
    if (request.folder.getFullPathName().isEmpty())
        return outcome;

    // A false from runWithoutThrowing is reported as the export running out of memory.
    if (! runWithoutThrowing ([&]
                              { outcome = runExportOrThrow (processor, request, observer); }))
    {
        outcome.failedFiles.add ("The export");
        outcome.failureReasons.add ("it ran out of memory");
    }

    return outcome;
}

ExportOutcome exportToFolder (QuenlarAudioProcessor& processor,
                              const juce::File& folder,
                              const std::vector<int>& rowOrder,
                              const juce::String& typedName,
                              const std::function<void()>& onClose,
                              const SealedName::SealKey* seal,
                              ExportSamples samples)
{
    if (folder.getFullPathName().isEmpty())
        return {};

    const auto outcome = runExport (processor, {folder, rowOrder, typedName, seal, samples});

    // The folder is opened only when at least one file was written and the folder exists.
    if (outcome.written > 0 && folder.exists())
        openFolderInFileBrowser (folder);

    // onClose runs only when the outcome needs no attention, so any failure stays on screen.
    if (onClose != nullptr && ! outcome.needsAttention())
        onClose();

    return outcome;
}
