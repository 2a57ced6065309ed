#include "editor/StatusOverlay.h"

#include "analysis/AnalysisStatus.h"
#include "editor/LoudnessFiguresText.h"
#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "engine/QuenlarAudioProcessor.h"

namespace
{
// The box keeps its size at every window scale.
constexpr int boxWidth = 180;
constexpr int boxHeight = 48;
} // namespace

StatusOverlay::StatusOverlay (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    // While shown it covers the window, so clicks do not reach the controls beneath.
    setInterceptsMouseClicks (true, false);
}

juce::String StatusOverlay::shownText() const
{
    if (message.isNotEmpty())
        return message;

    // A match kept across a load is said as such: the listener did not ask for an analysis.
    const auto status = processor.analysisStatus();

    if (processor.isRematchPending() && (status == AnalysisStatus::running || status == AnalysisStatus::waitingForLoads))
        return rematchingText();

    return analysisStatusText (status, processor.matchedLoudness());
}

void StatusOverlay::paint (juce::Graphics& g)
{
    const auto text = shownText();

    if (text.isEmpty())
        return;

    // A longer line widens the box rather than losing its end.
    const auto font = interfaceFont (20.0f);
    const auto width = std::min (getWidth(), std::max (boxWidth, juce::roundToInt (juce::GlyphArrangement::getStringWidth (font, text)) + 24));
    const juce::Rectangle<int> box ((getWidth() - width) / 2, (getHeight() - boxHeight) / 2, width, boxHeight);
    const auto& palette = *currentPalette;

    g.setColour (palette[Palette::text]);
    g.fillRect (box);
    g.setColour (palette[Palette::background]);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, true);
}
