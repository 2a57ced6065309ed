/*
 * Maps the transport onto the window's horizontal axis and back. timelineX turns a sample position
 * into a pixel across the waveform area, and timelineSamplesAt does the reverse. The playhead
 * overlay and the timeline strip are given callbacks that read this geometry and turn clicks and
 * drags into cue, start and loop changes on the processor. The strip works in its own x, so its
 * callbacks shift by the strip's left edge both ways.
 */
#include "editor/QuenlarAudioProcessorEditor.h"

// The overlay covers the whole window, so window coordinates are overlay coordinates.

namespace
{
/** How far a Shift drag must reach before it marks a loop, so that a wobbly click does not. */
constexpr int loopDragThreshold = 3;
} // namespace

// The overlay draws nothing of its own accord: every position it paints and every click it takes
// goes through these callbacks.
void QuenlarAudioProcessorEditor::bindPlayhead()
{
    playheadOverlay.getPlayheadX = [this]
    { return playheadX(); };
    playheadOverlay.getTopY = [this]
    { return playheadTopY(); };
    playheadOverlay.getBottomY = [this]
    { return playheadBottomY(); };
    playheadOverlay.onSeek = [this] (int x)
    { seekTo (x); };
    playheadOverlay.getLoopRange = [this]
    { return loopRangeX(); };
    playheadOverlay.onClickThrough = [this] (const juce::MouseEvent& event)
    { clickThroughPlayhead (event); };
    playheadOverlay.getTextAreas = [this]
    {
        juce::RectangleList<int> areas;

        for (const auto& lane : lanes)
        {
            auto boxes = lane->textBoxes();
            // Each lane's text boxes are in lane coordinates; offsetting them by the lane's
            // position puts them in the overlay's coordinates.
            boxes.offsetAll (lane->getPosition());
            areas.add (boxes);
        }

        return areas;
    };
}

void QuenlarAudioProcessorEditor::bindTimelineStrip()
{
    // The strip reports and takes x in its own coordinates.
    timelineStrip.getStartMarkerX = [this]
    {
        const auto x = startMarkerX();
        // -1 means no marker and is passed on unshifted, so the strip still sees it as none.
        return x < 0 ? -1 : x - timelineStrip.getX();
    };
    timelineStrip.getLoopRange = [this]
    {
        const auto loop = loopRangeX();
        // An empty range stays empty rather than being shifted into a range with bounds.
        return loop.isEmpty() ? loop : loop - timelineStrip.getX();
    };
    timelineStrip.onPress = [this]
    { startBeforePress = processor.getStartPosition(); };
    timelineStrip.onSeek = [this] (int x)
    { seekTo (x + timelineStrip.getX()); };
    timelineStrip.onMarkLoop = [this] (int fromX, int toX)
    { markLoop (fromX + timelineStrip.getX(), toX + timelineStrip.getX()); };
    timelineStrip.onClearLoop = [this]
    {
        // The double click's first press seeked; the start goes back to where it stood before.
        if (startBeforePress >= 0)
            processor.setStartPosition (startBeforePress);

        processor.clearLoopRegion();
        timelineStrip.repaint();
        playheadOverlay.repaint();
    };
}

int QuenlarAudioProcessorEditor::timelineX (int64_t samples) const
{
    const auto length = processor.getPlayLength();

    if (length <= 0)
        return waveformX;

    // Linear and clamped: with length 1000, waveformWidth 400 and waveformX 100, sample 250 gives
    // 200, and any sample past the end gives 500.
    const auto fraction = juce::jlimit (0.0, 1.0, (double) samples / (double) length);
    return waveformX + (int) ((double) waveformWidth * fraction);
}

int64_t QuenlarAudioProcessorEditor::timelineSamplesAt (int x) const
{
    const auto length = processor.getPlayLength();

    if (length <= 0 || waveformWidth <= 0)
        return 0;

    // The inverse of timelineX, truncated toward the start: with the same numbers, x = 300 gives
    // fraction 0.5 and sample 500, and an x left of the waveform gives 0.
    const auto fraction = juce::jlimit (0.0, 1.0, (double) (x - waveformX) / (double) waveformWidth);
    return (int64_t) ((double) length * fraction);
}

int QuenlarAudioProcessorEditor::playheadX() const
{
    if (processor.getFirstLoadedSlot() < 0)
        return -1;

    int64_t at = processor.position();

    // While stopped with a cue set, the playhead stands at the cue, so a seek shows at once before
    // playback starts.
    if (! processor.playing() && processor.cueSet())
        at = processor.cuePosition();

    return timelineX (at);
}

int QuenlarAudioProcessorEditor::startMarkerX() const
{
    if (processor.getFirstLoadedSlot() < 0)
        return -1;

    return timelineX (processor.getStartPosition());
}

juce::Range<int> QuenlarAudioProcessorEditor::loopRangeX() const
{
    const auto loop = processor.getLoopRegion();

    if (! loop.isActive() || processor.getFirstLoadedSlot() < 0)
        return {};

    // However short the loop, it stays visible.
    const auto left = timelineX (loop.start);
    return {left, std::max (left + 2, timelineX (loop.end))};
}

int QuenlarAudioProcessorEditor::playheadTopY() const
{
    if (lanes.empty())
        return 0;

    // The playhead spans from the first lane holding a track to the last one, or over the end
    // lanes when none holds a track.
    for (const auto& lane : lanes)
        if (lane->hasTrack)
            return lane->getY();

    return lanes.front()->getY();
}

int QuenlarAudioProcessorEditor::playheadBottomY() const
{
    if (lanes.empty())
        return getHeight();

    for (auto it = lanes.rbegin(); it != lanes.rend(); ++it)
        if ((*it)->hasTrack)
            return (*it)->getBottom();

    return lanes.back()->getBottom();
}

void QuenlarAudioProcessorEditor::seekTo (int x)
{
    if (processor.getPlayLength() <= 0 || waveformWidth <= 0)
        return;

    // A seek only sets the cue; the play position itself is left to the processor.
    processor.setCuePosition (timelineSamplesAt (x));
    playheadOverlay.repaint();
    timelineStrip.repaint();
}

void QuenlarAudioProcessorEditor::markLoop (int fromX, int toX)
{
    if (std::abs (toX - fromX) < loopDragThreshold)
        return;

    // Ordering the ends lets a drag in either direction mark the same region.
    const auto from = timelineSamplesAt (std::min (fromX, toX));
    const auto to = timelineSamplesAt (std::max (fromX, toX));

    // A region too short to loop leaves the loop there was; the drag may still grow it.
    if (processor.setLoopRegion (from, to))
    {
        timelineStrip.repaint();
        playheadOverlay.repaint();
    }
}

void QuenlarAudioProcessorEditor::clickThroughPlayhead (const juce::MouseEvent& event)
{
    for (auto& lane : lanes)
    {
        // The click goes to the first lane under the point, in that lane's coordinates; a click
        // between lanes goes nowhere.
        if (lane->getBounds().contains (event.getPosition()))
        {
            lane->mouseDown (event.getEventRelativeTo (lane.get()));
            return;
        }
    }
}
