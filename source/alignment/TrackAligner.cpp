/*
 * Runs one background alignment of the loaded tracks at a time and applies its result to the
 * processor's track offsets. start() fixes the reference order, records each loaded track's
 * summary and letter along with the host rate, and hands the slots to an AlignmentJob that reads
 * mono starts from the processor. poll(), called repeatedly on the message thread, takes over a
 * finished job. It drops the results if the recorded state no longer matches, and otherwise places
 * the tracks with AlignmentResult. cancel() discards the job and the status.
 */
#include "alignment/TrackAligner.h"

#include "alignsearch/AlignmentResult.h"
#include "alignsearch/TrackAlignment.h"
#include "engine/QuenlarAudioProcessor.h"

#include <algorithm>
#include <cmath>

TrackAligner::TrackAligner (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

TrackAligner::~TrackAligner() = default;

bool TrackAligner::start (const std::function<juce::String (int slot)>& letterForSlot, const std::vector<int>& shownOrder)
{
    // Only one job at a time: a second start while one runs is refused before the recorded tracks
    // are touched.
    if (job != nullptr)
        return false;

    std::vector<int> order;

    // Slots from shownOrder come first, with out-of-range slots and repeats dropped. With numSlots
    // 4, shownOrder {2, 2, 9} gives 2, then 0, 1, 3 from the loop below.
    for (const auto slot : shownOrder)
        if (slot >= 0 && slot < numSlots && std::find (order.begin(), order.end(), slot) == order.end())
            order.push_back (slot);

    for (int slot = 0; slot < numSlots; ++slot)
        if (std::find (order.begin(), order.end(), slot) == order.end())
            order.push_back (slot);

    std::vector<int> slots;
    tracks.clear();
    letters.clear();

    for (const auto slot : order)
    {
        auto summary = processor.getTrackSummary (slot);

        if (! summary.loaded)
            continue;

        slots.push_back (slot);
        tracks.push_back (std::move (summary));
        // Without a letter function, a slot is named by its one-based number.
        letters.add (letterForSlot ? letterForSlot (slot) : juce::String (slot + 1));
    }

    rate = processor.getHostSampleRate();

    if (slots.size() < 2 || ! (rate > 0.0))
        return false;

    // For example, 30 seconds at 48000 Hz gives 1440000 frames.
    const auto maxFrames = (int) std::llround (TrackAlignment::searchSeconds * rate);
    auto* reader = &processor;

    job = std::make_unique<AlignmentJob> (std::move (slots), maxFrames, [reader] (int slot, float* destination, int frames)
                                          { return reader->readMonoStart (slot, destination, frames); });
    status = "Aligning";
    return true;
}

bool TrackAligner::poll()
{
    if (job == nullptr || ! job->isFinished())
        return false;

    // Moving the job out first makes isRunning() false from here on, whichever way this ends.
    const auto finished = std::move (job);
    const auto& slots = finished->getSlots();

    // Offsets found for other audio, or at another rate, would misplace the tracks.
    if (! tracksUnchanged (slots))
    {
        status = "Tracks changed while aligning";
        return true;
    }

    const auto found = finished->getResults();
    std::vector<int64_t> current;

    for (const auto slot : slots)
        current.push_back (processor.getTrackOffset (slot));

    // found and placed follow the job's slot order, so index 0 is the reference.
    const auto placed = AlignmentResult::placeTracks (current, found);

    for (size_t i = 0; i < placed.size(); ++i)
        processor.setTrackOffset (slots[i], placed[i]);

    status = AlignmentResult::describe (letters, found);
    return true;
}

void TrackAligner::cancel()
{
    job.reset();
    status.clear();
}

bool TrackAligner::tracksUnchanged (const std::vector<int>& slots) const
{
    if (! juce::exactlyEqual (processor.getHostSampleRate(), rate) || slots.size() != tracks.size())
        return false;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto now = processor.getTrackSummary (slots[i]);
        const auto& then = tracks[i];

        if (! now.loaded || now.file != then.file || now.name != then.name || now.lengthInSamples != then.lengthInSamples || ! juce::exactlyEqual (now.fileSampleRate, then.fileSampleRate))
            return false;
    }

    return true;
}
