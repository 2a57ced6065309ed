#pragma once

#include "editor/SimpleButton.h"

#include <functional>
#include <memory>
#include <vector>

class QuenlarAudioProcessor;

/** The page laid over the window by the Export command: what an export does, an optional
    name for the files, and the Export button that asks for a folder and exports into it. */
class ExportPanel : public juce::Component
{
public:
    /** The optional name: a hint while empty and unfocused, and a frame of its own. */
    class NameField : public juce::TextEditor
    {
    public:
        NameField();

        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;
        void paintOverChildren (juce::Graphics& g) override;

        juce::Colour placeholderColour;
        juce::Colour outlineColour;
    };

    explicit ExportPanel (QuenlarAudioProcessor& processorToUse);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    /** Copies the current palette into the panel's controls; called at every opening. */
    void refreshColours();

    /** Opens the folder chooser; its completion exports into the chosen folder. */
    void chooseFolderAndExport();

    /** The chooser's completion: exports into the folder and closes the panel, or does
        nothing for the empty folder of a cancelled chooser. An export that failed or clipped
        keeps the panel open with its outcome in resultText. With sealing on, it first asks
        where to save the answer key. */
    void exportInto (const juce::File& folder);

    /** Opens the save dialog for the answer key; its completion runs the sealed export. */
    void chooseAnswerKeyFileAndExport (const juce::File& folder);

    /** Exports into the folder with every name sealed under a fresh key and saves the
        answer key to keyFile; an empty keyFile (a cancelled dialog) writes nothing. The
        panel closes only when the export needs no words and the key was saved. */
    void exportSealedInto (const juce::File& folder, const juce::File& keyFile);

    QuenlarAudioProcessor& processor;
    std::function<void()> onClose;
    std::vector<int> rowOrder;
    NameField nameField;
    SimpleButton exportButton{"Export"};
    SimpleButton closeButton{"x"};
    juce::ToggleButton sealToggle{"Seal names with an answer key"};
    std::unique_ptr<juce::FileChooser> chooser;

    /** The answer key's save dialog, apart from the folder chooser from whose completion it
        is opened. */
    std::unique_ptr<juce::FileChooser> keyChooser;
    juce::String resultText;

private:
    /** The sealed export itself; returns what the user should be told, empty for nothing. */
    juce::String exportSealedAndSaveKey (const juce::File& folder, const juce::File& keyFile);
};
