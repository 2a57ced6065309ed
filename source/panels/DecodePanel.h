#pragma once

#include "look/SimpleButton.h"
#include "exportfile/AnswerKey.h"
#include "export/RevealJob.h"

#include <functional>
#include <memory>
#include <optional>

class QuenlarAudioProcessor;

/** The reveal page: drop or choose an exported file and it shows the original name stored
    inside. One result at a time; a shown result is cleared before the next. A sealed file
    needs its export's answer key, which the panel offers to open and then keeps until it
    is closed. A file is read on a thread of its own while the box says so; clearing the
    box or closing the panel abandons the reading. */
class DecodePanel : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    private juce::Timer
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

    /** Starts reading a file; its stored name, or why it cannot be shown, follows when the
        reading is done. */
    void reveal (const juce::File& file);

    /** Whether a file is being read. */
    bool isRevealing() const { return revealJob != nullptr; }

    /** Opens the chooser for an answer key; a chosen key is used at once. */
    void chooseAnswerKey();

    /** Reads an answer key and reveals the shown sealed file with it. */
    void useAnswerKey (const juce::File& keyFile);

    /** Restyles the answer-key button with the current palette; called at every opening. */
    void refreshColours();

    QuenlarAudioProcessor& processor;
    std::function<void()> onClose;
    SimpleButton closeButton{"x"};
    SimpleButton answerKeyButton{"Open answer key"};
    juce::Rectangle<int> dropArea;
    juce::Rectangle<int> clearArea;
    juce::String revealedName;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::File shownFile;
    std::optional<AnswerKey> answerKey;

private:
    void show (const juce::String& text, bool offerAnswerKey);

    /** Shows the result of a finished reading. */
    void timerCallback() override;

    std::unique_ptr<RevealJob> revealJob;

    /** Opens the chooser for one existing file and hands a chosen one to onChosen, unless the
        panel has gone by then. */
    void chooseOneFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                        void (DecodePanel::*onChosen) (const juce::File&));
};
