#include "editor/QuenlarAudioProcessorEditor.h"

// The overlay covers the whole window, so window coordinates are overlay coordinates.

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
}

int QuenlarAudioProcessorEditor::playheadX() const
{
    if (processor.getFirstLoadedSlot() < 0)
        return -1;

    const auto length = processor.getPlayLength();

    if (length <= 0)
        return waveformX;

    int64_t at = processor.position.load();

    if (! processor.playing.load() && processor.cueSet.load())
        at = processor.cuePosition.load();

    const auto fraction = juce::jlimit (0.0, 1.0, (double) at / (double) length);
    return waveformX + (int) ((double) waveformWidth * fraction);
}

int QuenlarAudioProcessorEditor::playheadTopY() const
{
    if (lanes.empty())
        return 0;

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
    const auto length = processor.getPlayLength();

    if (length <= 0 || waveformWidth <= 0)
        return;

    const auto fraction = juce::jlimit (0.0, 1.0, (double) (x - waveformX) / (double) waveformWidth);
    processor.setCuePosition ((int64_t) ((double) length * fraction));
    playheadOverlay.repaint();
}
