#pragma once

#include "alignment/AlignmentJob.h"
#include "track/TrackSummary.h"

#include <functional>
#include <memory>
#include <vector>

class QuenlarAudioProcessor;

/** The window's "Align Tracks": aligns every loaded track to the first one the window
    shows in the background and, when that finishes, sets their offsets, unless the tracks
    or the host rate changed meanwhile. Keeps a line of status for the window. Message
    thread only. */
class TrackAligner
{
public:
    explicit TrackAligner (QuenlarAudioProcessor& processorToUse);
    ~TrackAligner();

    /** Starts unless an alignment runs or fewer than two tracks are loaded; letterForSlot
        names a slot as the window shows it. The reference is the first loaded track of
        shownOrder (the slots from the top row down), so that after a shuffle the status
        names the track the listener sees on top; loaded slots it leaves out follow in slot
        order. Returns whether it started. */
    bool start (const std::function<juce::String (int slot)>& letterForSlot, const std::vector<int>& shownOrder = {});

    /** Applies a finished alignment; call on every refresh. Returns true when one finished. */
    bool poll();

    /** Stops a running alignment without changing any offset, and clears the status. */
    void cancel();

    bool isRunning() const { return job != nullptr; }

    /** "Aligning" while it runs, then what it came to, until clearStatus(). */
    const juce::String& getStatus() const { return status; }
    void clearStatus() { status.clear(); }

private:
    bool tracksUnchanged (const std::vector<int>& slots) const;

    QuenlarAudioProcessor& processor;
    std::unique_ptr<AlignmentJob> job;
    std::vector<TrackSummary> tracks;
    juce::StringArray letters;
    double rate = 0.0;
    juce::String status;
};
