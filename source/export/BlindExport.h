#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class QuenlarAudioProcessor;

/** Writes every loaded row of the blind comparison into a folder as "<Name>_<Letter>.wav"
    (or "<Letter>.wav"), each carrying its track's original name, opens the folder when
    something was written, and calls onClose. An empty folder (a cancelled chooser) does
    nothing at all. Returns the number of files written. */
int exportToFolder (QuenlarAudioProcessor& processor,
                    const juce::File& folder,
                    const std::vector<int>& rowOrder,
                    const juce::String& typedName,
                    const std::function<void()>& onClose);
