#pragma once

#include "look/SimpleButton.h"
#include "export/ExportJob.h"

#include <functional>
#include <memory>
#include <vector>

class QuenlarAudioProcessor;

/** The page laid over the window by the Export command: what an export does, an optional
    name for the files, and the Export button that asks for a folder and exports into it.
    The export runs on a thread of its own with its progress shown here, and ends with a
    line that says how many files were written to which folder, or what went wrong; the
    panel stays open to show it. While an export runs, nothing can start another; closing
    the panel cancels it. */
class ExportPanel : public juce::Component,
                    private juce::Timer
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
    ~ExportPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    /** Copies the current palette into the panel's controls; called at every opening. */
    void refreshColours();

    /** Opens the folder chooser; its completion exports into the chosen folder. */
    void chooseFolderAndExport();

    /** The chooser's completion: starts exporting into the folder, or does nothing for the
        empty folder of a cancelled chooser. The outcome arrives in resultText when the export
        has finished. With sealing on, it first asks where to save the answer key. */
    void exportInto (const juce::File& folder);

    /** Opens the save dialog for the answer key; its completion runs the sealed export. */
    void chooseAnswerKeyFileAndExport (const juce::File& folder);

    /** Starts exporting into the folder with every name sealed under a fresh key, the
        answer key to be saved to keyFile; an empty keyFile (a cancelled dialog) writes
        nothing. */
    void exportSealedInto (const juce::File& folder, const juce::File& keyFile);

    /** What the files' samples will be, as the options are set. */
    ExportSamples chosenSamples() const;

    /** The line under the options: who can read the names, and what the chosen samples
        may give away (nothing by default). */
    juce::String optionsText() const;

    /** Whether an export is running, and how far it has come (0 to 1). */
    bool isExporting() const { return job != nullptr; }
    double exportProgress() const { return job != nullptr ? job->getProgress() : 0.0; }

    /** Cancels a running export and waits for it (the file being written is removed). */
    void cancelExport();

    QuenlarAudioProcessor& processor;
    std::function<void()> onClose;
    std::vector<int> rowOrder;
    NameField nameField;
    SimpleButton exportButton{"Export"};
    SimpleButton closeButton{"x"};
    juce::ToggleButton sealToggle{"Seal names with an answer key"};
    juce::ToggleButton wholeTracksToggle{"Whole tracks"};
    juce::ToggleButton exactToggle{"Exact samples (may reveal the source)"};
    std::unique_ptr<juce::FileChooser> chooser;

    /** The answer key's save dialog, apart from the folder chooser from whose completion it
        is opened. */
    std::unique_ptr<juce::FileChooser> keyChooser;
    juce::String resultText;

private:
    /** Runs the job, or says why it could not start. */
    void startJob (std::unique_ptr<ExportJob> newJob);

    /** Follows the running job: its progress, then its outcome. */
    void timerCallback() override;

    /** Disables what would start a second export while one runs. */
    void showRunning (bool running);

    void paintProgress (juce::Graphics& g);

    std::unique_ptr<ExportJob> job;
};
