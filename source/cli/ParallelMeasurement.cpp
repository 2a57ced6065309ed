/*
 * Spreads the files over worker threads, each with a processor of its own. The workers take file
 * indices from a shared atomic counter and write each result into its own entry of a vector sized
 * up front, so results keep the order of the files. The call returns only after every worker has
 * been joined.
 */
#include "cli/ParallelMeasurement.h"

#include "engine/QuenlarAudioProcessor.h"

#include <atomic>
#include <memory>
#include <thread>

std::vector<TrackFiles::Loaded> measureInParallel (const juce::StringArray& files, double hostRate,
                                                   const std::function<void()>& onFileDone)
{
    std::vector<TrackFiles::Loaded> results ((size_t) files.size());
    // Worker count is the core count limited to the file count, and never below 1. For example, 8
    // cores and 3 files give 3 workers, and zero files give 1.
    const auto workers = juce::jlimit (1, juce::jmax (1, files.size()), juce::SystemStats::getNumCpus());

    // The processors are made here, on the thread that owns the framework, and only used by
    // the workers.
    std::vector<std::unique_ptr<QuenlarAudioProcessor>> processors;

    for (int i = 0; i < workers; ++i)
        processors.push_back (std::make_unique<QuenlarAudioProcessor>());

    std::atomic<int> next{0};
    std::vector<std::thread> threads;

    for (auto& processor : processors)
    {
        threads.emplace_back ([&, p = processor.get()]
                              {
                                  // next++ hands each index to exactly one thread, and a worker
                                  // stops once the counter passes the last file. Each result entry
                                  // is written by a single thread, so the vector needs no lock.
                                  for (int i = next++; i < files.size(); i = next++)
                                  {
                                      results[(size_t) i] = TrackFiles::measureAlone (*p, files[i], hostRate);

                                      if (onFileDone != nullptr)
                                          onFileDone();
                                  } });
    }

    for (auto& thread : threads)
        thread.join();

    return results;
}
