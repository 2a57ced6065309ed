#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

/** A progress bar on standard error for work on several files. It appears only when
    standard error is a terminal and the work has taken more than a second, and it is wiped
    before anything else is printed, so that neither quick runs nor scripts see it. */
class ProgressBar
{
public:
    ProgressBar (const juce::String& label, int total);
    ~ProgressBar();

    /** One more item done; may be called from any thread. */
    void advance();

    /** Wipes the bar; called by the destructor when not called before. */
    void finish();

private:
    void run();
    void draw();

    const juce::String label;
    const int total;
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    bool drawn = false;
    std::thread painter;
};
