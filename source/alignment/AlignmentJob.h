#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

/** Aligns tracks to the first of them on a thread of its own, since comparing the first
    30 seconds of ten tracks takes far longer than a window may stay unresponsive. The owner
    polls isFinished() and then reads the results; destroying the job stops it and waits for
    its thread, which checks for the stop between and within the comparisons. */
class AlignmentJob
{
public:
    /** Writes the mean of a slot's channels over at most maxFrames of its first frames into
        destination and returns how many it wrote (0 for a slot that holds nothing). Called on
        the job's thread. */
    using ReadStart = std::function<int (int slot, float* destination, int maxFrames)>;

    /** slots[0] is the reference; maxFrames is how much of each track's start is compared. */
    AlignmentJob (std::vector<int> slots, int maxFrames, ReadStart readStart);
    ~AlignmentJob();

    bool isFinished() const;

    /** Once finished: one entry per slot, in the order given, holding that track's offset
        relative to the reference (0 for the reference itself), or nothing where it could not
        be aligned. Before that, nothing for every slot. */
    std::vector<std::optional<int64_t>> getResults() const;

    const std::vector<int>& getSlots() const { return slots; }

private:
    void run();
    std::vector<float> readMono (int slot) const;

    const std::vector<int> slots;
    const int maxFrames;
    const ReadStart readStart;
    std::vector<std::optional<int64_t>> results;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> finished{false};
    std::thread thread;
};
