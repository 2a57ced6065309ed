/*
 * Aligns tracks on a worker thread the constructor starts: run reads each slot's start as mono
 * through the caller's reader, builds a TrackAlignment::Reference from the first, and asks it for
 * each other slot's offset. getResults returns empty entries until run sets finished at its end;
 * the destructor raises stopRequested and joins.
 */
#include "alignment/AlignmentJob.h"

#include "alignsearch/TrackAlignment.h"

#include <algorithm>

AlignmentJob::AlignmentJob (std::vector<int> slotsToAlign, int framesToCompare, ReadStart reader)
    : slots (std::move (slotsToAlign))
    , maxFrames (framesToCompare)
    , readStart (std::move (reader))
    , results (slots.size())
{
    try
    {
        thread = std::thread ([this]
                              { run(); });
    }
    catch (...)
    {
        // No thread, no alignment: the job reports that nothing could be aligned.
        finished.store (true);
    }
}

AlignmentJob::~AlignmentJob()
{
    stopRequested.store (true);

    if (thread.joinable())
        thread.join();
}

bool AlignmentJob::isFinished() const
{
    return finished.load();
}

std::vector<std::optional<int64_t>> AlignmentJob::getResults() const
{
    if (! finished.load())
        return std::vector<std::optional<int64_t>> (slots.size());

    return results;
}

std::vector<float> AlignmentJob::readMono (int slot) const
{
    std::vector<float> mono ((size_t) std::max (0, maxFrames), 0.0f);
    const auto frames = readStart ? readStart (slot, mono.data(), maxFrames) : 0;
    // The reader's count is clamped into 0..maxFrames: with maxFrames 50, 70 keeps 50 samples and
    // -1 keeps none.
    mono.resize ((size_t) std::clamp (frames, 0, maxFrames));
    return mono;
}

void AlignmentJob::run()
{
    // Nothing may escape the thread; whatever was found before a failure is kept.
    try
    {
        if (! slots.empty() && maxFrames > 0)
        {
            const TrackAlignment::Reference reference (readMono (slots.front()), maxFrames);
            results.front() = 0;

            for (size_t i = 1; i < slots.size() && ! stopRequested.load(); ++i)
                results[i] = reference.findOffset (readMono (slots[i]), &stopRequested);
        }
    }
    catch (...)
    {
    }

    // Set last, so results is fully written before getResults sees finished.
    finished.store (true);
}
