#pragma once

#include "editor/SimpleButton.h"

#include <functional>
#include <memory>

class QuenlarAudioProcessor;

/** The reveal page: drop or choose an exported file and it shows the original name stored
    inside. One result at a time; a shown result is cleared before the next. */
class DecodePanel : public juce::Component,
                    public juce::FileDragAndDropTarget
{
public:
    explicit DecodePanel (QuenlarAudioProcessor& processorToUse);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Opens the file chooser; a chosen file is revealed. */
    void chooseFile();

    /** Shows the stored name of a file, or that none was found. */
    void reveal (const juce::File& file);

    QuenlarAudioProcessor& processor;
    std::function<void()> onClose;
    SimpleButton closeButton{"x"};
    juce::Rectangle<int> dropArea;
    juce::Rectangle<int> clearArea;
    juce::String revealedName;
    std::unique_ptr<juce::FileChooser> chooser;
};
