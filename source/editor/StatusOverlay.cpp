#include "editor/StatusOverlay.h"

#include "analysis/AnalysisStatus.h"
#include "editor/InterfaceFont.h"
#include "editor/Palette.h"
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

void StatusOverlay::paint (juce::Graphics& g)
{
    const auto text = analysisStatusText (processor.analysisStatus.load(), processor.matchedLoudness.load());

    if (text.isEmpty())
        return;

    const juce::Rectangle<int> box ((getWidth() - boxWidth) / 2, (getHeight() - boxHeight) / 2, boxWidth, boxHeight);
    const auto& palette = *currentPalette;

    g.setColour (palette[Palette::text]);
    g.fillRect (box);
    g.setColour (palette[Palette::background]);
    g.setFont (interfaceFont (20.0f));
    g.drawText (text, box, juce::Justification::centred, true);
}
