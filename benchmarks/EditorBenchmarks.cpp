// The open window's idle cost: the real editor of a processor with ten tracks loaded, not
// playing and not pointed at, in a real window, its refresh timer running, while the message
// loop runs for a few seconds. The process's CPU time over that span against wall time is
// idle_window_cpu_percent (goal at most 0.5). Beside it, in the same run: the same window
// repainted whole on every tick as the refresh once did (full_repaint_cpu_percent), the same
// window with its refresh stopped (window_without_refresh_cpu_percent: the framework's own
// window, whose display-rate timer runs regardless), the message loop with no window at all
// (empty_loop_cpu_percent), and an empty framework window of its own
// (bare_window_cpu_percent).

#include "BenchmarkAudio.h"

#include "editor/QuenlarAudioProcessorEditor.h"
#include "engine/QuenlarAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
constexpr double measuredSeconds = 3.0;
constexpr int idleTracks = 10;

double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t)
    { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** Runs the message loop, waiting for messages, for a span; a timer's message ends it. */
void runMessageLoopFor (double seconds)
{
    struct Stop final : public juce::Timer
    {
        bool due = false;
        void timerCallback() override { due = true; }
    } stop;

    stop.startTimer (juce::roundToInt (seconds * 1000.0));

    while (! stop.due)
        juce::detail::dispatchNextMessageOnSystemQueue (false);
}

/** The share of one core the process used while the message loop ran for the span. */
double cpuPercentOverLoop (double seconds)
{
    const auto cpuStart = processCpuSeconds();
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    runMessageLoopFor (seconds);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    return 100.0 * (processCpuSeconds() - cpuStart) / wall;
}

bool isAnalysing (const QuenlarAudioProcessor& processor)
{
    const auto status = processor.analysisStatus();
    return status == AnalysisStatus::running || status == AnalysisStatus::waitingForLoads;
}

/** Repaints the whole window on the refresh's period, as every tick once did. */
struct FullRepaint final : public juce::Timer
{
    explicit FullRepaint (juce::Component& windowToRepaint)
        : window (windowToRepaint)
    {
        startTimerHz (30);
    }

    void timerCallback() override { window.repaint(); }

    juce::Component& window;
};

void IdleWindowCpu (benchmark::State& state)
{
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    [[maybe_unused]] const auto made = folder.createDirectory();

    auto processor = std::make_unique<QuenlarAudioProcessor>();
    processor->prepareToPlay (48000.0, 512);

    // The first tick would ask the product site for its version otherwise.
    processor->setUpdateChecksOn (false);

    for (int slot = 0; slot < idleTracks; ++slot)
    {
        const auto file = folder.getChildFile ("track" + juce::String (slot) + ".wav");

        if (! BenchmarkAudio::writeWav (file, BenchmarkAudio::makeMusicLikeNoise (2, 48000 * (5 + slot)), 48000.0, 16) || ! processor->loadTrack (slot, file))
        {
            state.SkipWithError ("the benchmark tracks could not be loaded");
            return;
        }
    }

    double idle = 0.0, fullRepaint = 0.0, windowFloor = 0.0, emptyLoop = 0.0, bareWindow = 0.0;

    for (auto _ : state)
    {
        {
            auto editor = std::make_unique<QuenlarAudioProcessorEditor> (*processor);
            editor->addToDesktop (0);
            editor->setVisible (true);

            // The loudness analysis the loads started ends first, and the status it shows
            // has gone; the first ticks lay out and draw everything once. The idle span
            // starts after.
            for (int wait = 0; wait < 300 && isAnalysing (*processor); ++wait)
                runMessageLoopFor (0.1);

            // Idle means nobody points at it either: the pointer goes beside the window,
            // wherever an earlier program on the same display left it.
            juce::Desktop::setMousePosition (editor->getScreenBounds().getBottomRight() + juce::Point<int> (40, 40));

            runMessageLoopFor (2.0);
            idle = cpuPercentOverLoop (measuredSeconds);

            {
                const FullRepaint everyTick (*editor);
                fullRepaint = cpuPercentOverLoop (measuredSeconds);
            }

            // The same window with its refresh stopped: what the framework's window costs by
            // itself, which no refresh of ours can go below.
            editor->stopTimer();
            windowFloor = cpuPercentOverLoop (measuredSeconds);
        }

        emptyLoop = cpuPercentOverLoop (measuredSeconds);

        // A plain framework window with nothing in it: the floor under any window here.
        {
            juce::Component bare;
            bare.setSize (900, 600);
            bare.addToDesktop (0);
            bare.setVisible (true);
            runMessageLoopFor (1.0);
            bareWindow = cpuPercentOverLoop (measuredSeconds);
        }
    }

    [[maybe_unused]] const auto removed = folder.deleteRecursively();

    state.counters["idle_window_cpu_percent"] = idle;
    state.counters["goal_idle_window_cpu_percent"] = 0.5;
    state.counters["full_repaint_cpu_percent"] = fullRepaint;
    state.counters["window_without_refresh_cpu_percent"] = windowFloor;
    state.counters["empty_loop_cpu_percent"] = emptyLoop;
    state.counters["bare_window_cpu_percent"] = bareWindow;
}
} // namespace

BENCHMARK (IdleWindowCpu)->Iterations (1)->Unit (benchmark::kMillisecond);
