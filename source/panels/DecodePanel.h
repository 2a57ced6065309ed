#pragma once

#include "look/SimpleButton.h"
#include "exportfile/AnswerKey.h"
#include "export/RevealJob.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QuenlarAudioProcessor;

/** The reveal page: drop or choose exported files and it lists, for each, the file and the
    original name stored inside ("A.wav -> Take 3.flac", drawn with an arrow). One set at a
    time; a shown result is cleared before the next. Sealed files need their export's
    answer key, which the panel offers to open and then keeps until it is closed. The files
    are read one after another on a thread of their own while the box says which; clearing
    the box or closing the panel abandons the reading. */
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

    /** Opens the file chooser; the chosen files are revealed. */
    void chooseFile();

    /** Starts reading the files, in the order given; each one's stored name, or why it
        cannot be shown, follows as its reading is done. */
    void reveal (const juce::Array<juce::File>& files);
    void reveal (const juce::File& file) { reveal (juce::Array<juce::File>{file}); }

    /** Whether a file is being read. */
    bool isRevealing() const { return revealJob != nullptr; }

    /** Opens the chooser for an answer key; a chosen key is used at once. */
    void chooseAnswerKey();

    /** Reads an answer key and reveals the shown files again with it. */
    void useAnswerKey (const juce::File& keyFile);

    /** One line of the box: a file and what it revealed, or (with no file) a line of its
        own, such as a warning below the name it concerns. */
    struct Line
    {
        juce::String file;
        juce::String text;
    };

    /** Restyles the answer-key button with the current palette; called at every opening. */
    void refreshColours();

    QuenlarAudioProcessor& processor;
    std::function<void()> onClose;
    SimpleButton closeButton{"x"};
    SimpleButton answerKeyButton{"Open answer key"};
    juce::Rectangle<int> dropArea;
    juce::Rectangle<int> clearArea;
    /** What the box says, one "file → name" line per file. */
    juce::String revealedName;

    /** The same lines as they are drawn, in columns; empty when the box shows a message
        of its own (revealedName alone). */
    std::vector<Line> shownLines;
    std::unique_ptr<juce::FileChooser> chooser;
    std::optional<AnswerKey> answerKey;

private:
    /** A file given to the panel and, once read, what it revealed. */
    struct Entry
    {
        juce::File file;
        RevealResult result;
    };

    void show (const juce::String& text, bool offerAnswerKey);

    /** Starts reading the first entry from `index` on that can be read, or shows the
        results when none is left. */
    void readFrom (size_t index);

    /** Shows the entries read so far, and which one is being read. */
    void showEntries();

    /** Lays out and draws shownLines within the box. */
    void paintLines (juce::Graphics& g, juce::Rectangle<int> area) const;

    /** Takes in a finished reading and starts the next. */
    void timerCallback() override;

    std::vector<Entry> entries;
    size_t readingIndex = 0;
    std::unique_ptr<RevealJob> revealJob;

    /** Opens the chooser for existing files (several when `several`) and hands the chosen
        ones to onChosen, unless the panel has gone by then. */
    void chooseFiles (const juce::String& title, const juce::File& start, const juce::String& patterns, bool several,
                      std::function<void (DecodePanel&, const juce::Array<juce::File>&)> onChosen);
};
