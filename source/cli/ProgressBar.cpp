/*
 * Draws a text progress bar on standard error from a painter thread that sleeps on a condition
 * variable. It waits out a quiet second, then redraws every 200 ms until finish sets the flag
 * under the mutex, wakes the thread and joins it. Workers only bump an atomic count, so advance
 * never takes the lock.
 */
#include "cli/ProgressBar.h"

#include "cli/Console.h"

#include <chrono>
#include <cstdio>

namespace
{
constexpr auto quietTime = std::chrono::seconds (1);
constexpr auto redrawInterval = std::chrono::milliseconds (200);
constexpr int barWidth = 30;
} // namespace

ProgressBar::ProgressBar (const juce::String& labelToShow, int totalItems)
    : label (labelToShow)
    , total (juce::jmax (1, totalItems))
{
    // No thread is started unless standard error is a terminal; the joinable check in finish
    // covers that case.
    if (Console::errorsGoToTerminal())
        painter = std::thread ([this]
                               { run(); });
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::advance()
{
    ++done;
}

void ProgressBar::finish()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        finished = true;
    }

    wake.notify_all();

    if (painter.joinable())
        painter.join();
}

void ProgressBar::run()
{
    std::unique_lock<std::mutex> lock (mutex);

    // The predicate makes wait_for return true when finish came within the quiet second; the bar
    // is then never drawn.
    if (wake.wait_for (lock, quietTime, [this]
                       { return finished; }))
        return;

    while (! finished)
    {
        draw();
        wake.wait_for (lock, redrawInterval, [this]
                       { return finished; });
    }

    if (drawn)
    {
        // A carriage return followed by ESC[K moves to the line start and erases it. It is sent
        // only when something was drawn.
        std::fputs ("\r\033[K", stderr);
        std::fflush (stderr);
    }
}

void ProgressBar::draw()
{
    // For example, with total 4 and done 3: filled = 3 × 30 / 4 = 22, so the bar shows 22 '#' and
    // 8 '.'.
    const auto count = juce::jlimit (0, total, done.load());
    const auto filled = count * barWidth / total;
    const auto bar = juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", barWidth - filled);
    const auto line = "\r" + label + " [" + bar + "] " + juce::String (count) + "/" + juce::String (total);

    std::fputs (line.toRawUTF8(), stderr);
    std::fflush (stderr);
    drawn = true;
}
