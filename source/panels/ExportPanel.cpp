/*
 * Builds the export page: a name field, three options, and an Export button that leads through a
 * folder chooser (and, when sealing, an answer-key save dialog) to an ExportJob. Each chooser
 * completes asynchronously and reaches the panel through a SafePointer, so a panel destroyed
 * meanwhile is not called. startJob keeps the job, locks the controls and polls it on a timer;
 * each tick repaints the progress, and once the job is finished its result text is moved into
 * resultText. cancelExport is the one teardown path: the destructor, hiding the panel and a
 * finished job all go through it.
 */
#include "panels/ExportPanel.h"

#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"
#include "basics/NoThrow.h"
#include "engine/QuenlarAudioProcessor.h"
#include "export/BlindExport.h"

namespace
{
const juce::String nameHint{"Name (optional)"};
constexpr int maximumNameLength = 60;

const juce::String whoCanReveal{"Whoever holds the answer key can reveal the names."};
const juce::String anyoneCanRead{"Not sealed: anyone with the files can read the original names."};
// Vertical layout: the toggles sit at 274 and are 24 pixels high, the options line at 302 sits
// under them, and the progress bar or result starts at 326.
constexpr int optionsTop = 274;
constexpr int optionsTextTop = 302;
constexpr int resultTop = 326;
// Progress is polled about 20 times a second while a job runs.
constexpr int progressPollMilliseconds = 50;
// Same width as the name field in resized, so the bar lines up under it.
constexpr int progressBarWidth = 308;
constexpr int progressBarHeight = 6;
const juce::String couldNotStart{"The export could not be started: nothing was written."};

const juce::String explanation{
    "All tracks will be saved as WAV files named by their current letter (Name_A.wav with an optional name), "
    "each covering where all tracks play (or the loop), faded and dithered alike unless you choose otherwise.\n\n"
    "The original names are stored in the WAV files. You can use Reveal Exported Files to see them."};
} // namespace

//==============================================================================
ExportPanel::NameField::NameField()
{
    setMultiLine (false, false);
    setIndents (4, 0);
    setJustification (juce::Justification::centred);
    setInputRestrictions (maximumNameLength);
    setFont (interfaceFont (20.0f));
}

void ExportPanel::NameField::focusGained (FocusChangeType cause)
{
    // The hint is removed while the field has focus, so an empty focused field shows only the
    // caret; focusLost puts the hint back.
    setTextToShowWhenEmpty ({}, placeholderColour);
    juce::TextEditor::focusGained (cause);
}

void ExportPanel::NameField::focusLost (FocusChangeType cause)
{
    setTextToShowWhenEmpty (nameHint, placeholderColour);
    juce::TextEditor::focusLost (cause);
}

void ExportPanel::NameField::paintOverChildren (juce::Graphics& g)
{
    // The frame is drawn after the editor's own painting so it sits on top; refreshColours makes
    // the editor's built-in outlines transparent, so this is the only frame.
    juce::TextEditor::paintOverChildren (g);
    g.setColour (outlineColour);
    g.drawRect (getLocalBounds(), 1);
}

//==============================================================================
ExportPanel::ExportPanel (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    // dontSendNotification keeps this initial fill from triggering onTextChange and writing the
    // same name back; after that, every edit is stored in the processor at once.
    nameField.setText (processor.exportName(), juce::dontSendNotification);
    nameField.onTextChange = [this]
    { processor.setExportName (nameField.getText()); };

    exportButton.textHeight = 20.0f;
    exportButton.highlightOnHover = true;
    exportButton.onClick = [this]
    {
        // A chooser that cannot open leaves the panel as it was.
        [[maybe_unused]] const auto opened = runWithoutThrowing ([this]
                                                                 { chooseFolderAndExport(); });
    };

    closeButton.textHeight = 22.0f;
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    // Sealed by default: unsealed names are readable by anyone with the files, which
    // defeats a blind set handed to a listener.
    sealToggle.setToggleState (true, juce::dontSendNotification);

    // optionsText depends on all three toggles, so any change repaints the line under them.
    for (auto* option : {&sealToggle, &wholeTracksToggle, &exactToggle})
        option->onClick = [this]
        { repaint(); };

    addAndMakeVisible (wholeTracksToggle);
    addAndMakeVisible (exactToggle);

    addAndMakeVisible (nameField);
    addAndMakeVisible (exportButton);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (sealToggle);
    setInterceptsMouseClicks (true, true);
    refreshColours();
}

ExportPanel::~ExportPanel()
{
    // The job is stopped before the panel's members are destroyed.
    cancelExport();
}

void ExportPanel::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    paintPanelBackdrop (g, width, height, "Export");

    g.setColour ((*currentPalette)[Palette::text].withAlpha ((juce::uint8) 217));
    g.setFont (interfaceFont (20.0f));
    // The sizes are clamped so a small panel never gets a negative rectangle; for example, a
    // height of 50 puts the text at 38 with a height of 0.
    g.drawFittedText (explanation,
                      juce::Rectangle<int> (40, std::min (64, height - 12), std::max (0, width - 80), std::max (0, height - 76)),
                      juce::Justification::centredTop, 6);

    g.setFont (interfaceFont (16.0f));
    g.drawFittedText (optionsText(), juce::Rectangle<int> (20, optionsTextTop, std::max (0, width - 40), 20),
                      juce::Justification::centredTop, 1);

    // While a job runs, the progress replaces the result, which only appears once the job has been
    // released.
    if (job != nullptr)
        paintProgress (g);
    else if (resultText.isNotEmpty())
    {
        g.drawFittedText (resultText, juce::Rectangle<int> (20, resultTop, std::max (0, width - 40), std::max (0, height - resultTop - 2)),
                          juce::Justification::centredTop, 4);
    }
}

void ExportPanel::paintProgress (juce::Graphics& g)
{
    const auto text = (*currentPalette)[Palette::text];
    // The bar is centred horizontally: a width of 800 puts it at x = 400 - 154 = 246.
    const juce::Rectangle<int> bar (getWidth() / 2 - progressBarWidth / 2, resultTop + 4, progressBarWidth, progressBarHeight);

    g.setColour (text.withAlpha ((juce::uint8) 153));
    g.drawRect (bar, 1);
    g.setColour (text);
    // The fill is proportional to progress: at 0.5 it is 154 of 308 pixels.
    g.fillRect (bar.withWidth (juce::roundToInt (bar.getWidth() * job->getProgress())));

    const auto total = job->getFilesTotal();
    // The file number is capped at the total, so with 3 of 3 finished the line reads "3 of 3"
    // rather than "4 of 3". A total of 0 shows the preparing line instead.
    const auto current = juce::jmin (job->getFilesFinished() + 1, total);
    const auto line = total > 0 ? "Writing file " + juce::String (current) + " of " + juce::String (total) + "..." : juce::String ("Preparing the export...");
    g.drawFittedText (line, juce::Rectangle<int> (20, bar.getBottom() + 6, std::max (0, getWidth() - 40), 20),
                      juce::Justification::centredTop, 1);
}

ExportSamples ExportPanel::chosenSamples() const
{
    // Exact samples takes precedence over whole tracks; with both off, the export uses the common
    // span.
    if (exactToggle.getToggleState())
        return ExportSamples::exact;

    return wholeTracksToggle.getToggleState() ? ExportSamples::wholeTracks : ExportSamples::commonSpan;
}

juce::String ExportPanel::optionsText() const
{
    // The sealing sentence always comes first; a warning is appended only for the two sample
    // choices other than the common span.
    auto text = sealToggle.getToggleState() ? whoCanReveal : anyoneCanRead;

    switch (chosenSamples())
    {
        case ExportSamples::exact:
            return text + " " + BlindExport::exactSamplesWarning;
        case ExportSamples::wholeTracks:
            return text + " " + BlindExport::wholeTracksWarning;
        case ExportSamples::commonSpan:
            break;
    }

    return text;
}

void ExportPanel::visibilityChanged()
{
    // Every opening starts without the outcome of the previous export; closing the panel
    // cancels one that runs.
    if (! isVisible())
    {
        cancelExport();
        resultText.clear();
    }
}

void ExportPanel::cancelExport()
{
    // Stopping the timer first means no further tick polls a job that is about to go; the controls
    // are then unlocked.
    stopTimer();
    job.reset();
    showRunning (false);
}

void ExportPanel::showRunning (bool running)
{
    exportButton.setEnabled (! running);
    sealToggle.setEnabled (! running);
    wholeTracksToggle.setEnabled (! running);
    exactToggle.setEnabled (! running);
    // The close button is deliberately left enabled, so the panel can still be closed, which
    // cancels the export.
    nameField.setReadOnly (running);
}

void ExportPanel::startJob (std::unique_ptr<ExportJob> newJob)
{
    // Any earlier job is cancelled and the old result cleared, so the result area only ever shows
    // this attempt.
    cancelExport();
    resultText.clear();

    // A job that fails to start is destroyed when this function returns, so no job is kept and the
    // controls stay unlocked.
    if (! newJob->start())
    {
        resultText = couldNotStart;
        repaint();
        return;
    }

    job = std::move (newJob);
    showRunning (true);
    startTimer (progressPollMilliseconds);
    repaint();
}

void ExportPanel::timerCallback()
{
    // Guards against a tick that arrives after the job has been released.
    if (job == nullptr)
    {
        stopTimer();
        return;
    }

    if (job->isFinished())
    {
        // The result is copied before cancelExport releases the job that holds it.
        resultText = job->getResultText();
        cancelExport();
    }

    repaint();
}

void ExportPanel::resized()
{
    const auto width = getWidth();

    closeButton.setBounds (width - 38, 10, 28, 28);
    nameField.setBounds (width / 2 - 154, 195, 308, 29);
    exportButton.setBounds (width / 2 - 70, 236, 140, 29);
    // The three options in one row, centred as a group.
    constexpr int sealWidth = 250, wholeWidth = 130, exactWidth = 290;
    // The group is 670 pixels wide: at a width of 800, left is 400 - 335 = 65, and the toggles
    // start at 65, 315 and 445.
    const auto left = width / 2 - (sealWidth + wholeWidth + exactWidth) / 2;
    sealToggle.setBounds (left, optionsTop, sealWidth, 24);
    wholeTracksToggle.setBounds (left + sealWidth, optionsTop, wholeWidth, 24);
    exactToggle.setBounds (left + sealWidth + wholeWidth, optionsTop, exactWidth, 24);
}

void ExportPanel::refreshColours()
{
    const auto& palette = *currentPalette;
    const auto text = palette[Palette::text];

    applyPanelActionButtonColours (exportButton);
    applyPanelCloseButtonColours (closeButton);

    nameField.placeholderColour = text;
    nameField.outlineColour = text;
    // The editor's background and outlines are transparent, so the panel backdrop shows through
    // and NameField draws the only frame.
    nameField.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameField.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameField.setColour (juce::TextEditor::textColourId, text);
    nameField.setColour (juce::TextEditor::highlightColourId, text.withAlpha ((juce::uint8) 51));
    nameField.setColour (juce::TextEditor::highlightedTextColourId, text);
    nameField.applyColourToAllText (text);

    // While the field has focus the hint stays off, matching focusGained; otherwise the hint is
    // renewed in the new colour.
    if (! nameField.hasKeyboardFocus (false))
        nameField.setTextToShowWhenEmpty (nameHint, nameField.placeholderColour);

    nameField.repaint();

    for (auto* option : {&sealToggle, &wholeTracksToggle, &exactToggle})
    {
        option->setColour (juce::ToggleButton::textColourId, text);
        option->setColour (juce::ToggleButton::tickColourId, text);
        option->setColour (juce::ToggleButton::tickDisabledColourId, text.withAlpha ((juce::uint8) 153));
    }
}

void ExportPanel::chooseFolderAndExport()
{
    // The chooser is kept as a member because an asynchronous JUCE chooser must outlive its open
    // dialog.
    chooser = std::make_unique<juce::FileChooser> ("Choose export folder", juce::File(), juce::String(), true);

    juce::Component::SafePointer<ExportPanel> panel (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [panel] (const juce::FileChooser& finished)
                          {
                              if (panel != nullptr)
                                  panel->exportInto (finished.getResult());
                          });
}

void ExportPanel::exportInto (const juce::File& folder)
{
    // A cancelled chooser gives no folder: the panel stays open and nothing is written.
    if (folder == juce::File() || isExporting())
        return;

    // Sealing diverts to the key save dialog, and the folder is carried along to that dialog's
    // completion.
    if (sealToggle.getToggleState())
    {
        chooseAnswerKeyFileAndExport (folder);
        return;
    }

    const ExportRequest request{folder, rowOrder, nameField.getText(), nullptr, chosenSamples()};

    // If runWithoutThrowing reports failure, the same message is shown; a job whose start returns
    // false is reported inside startJob.
    if (! runWithoutThrowing ([this, &request]
                              { startJob (std::make_unique<ExportJob> (processor, request)); }))
    {
        resultText = couldNotStart;
        repaint();
    }
}

void ExportPanel::chooseAnswerKeyFileAndExport (const juce::File& folder)
{
    // The suggested key file name is derived from the current time; the dialog warns before
    // overwriting an existing file.
    keyChooser = std::make_unique<juce::FileChooser> ("Save the answer key", defaultAnswerKeyFile (juce::Time::getCurrentTime()), "*.txt", true);

    juce::Component::SafePointer<ExportPanel> panel (this);
    constexpr auto saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting;
    keyChooser->launchAsync (saveFlags,
                             [panel, folder] (const juce::FileChooser& finished)
                             {
                                 if (panel != nullptr)
                                     panel->exportSealedInto (folder, finished.getResult());
                             });
}

void ExportPanel::exportSealedInto (const juce::File& folder, const juce::File& keyFile)
{
    // A cancelled dialog gives no file: nothing is written, since names sealed under a key
    // that is kept nowhere could never be revealed.
    if (folder == juce::File() || keyFile == juce::File() || isExporting())
        return;

    // Each sealed export gets a fresh random key; an empty result stops here before any file is
    // written.
    const auto seal = SealedName::SealKey::makeRandom();

    if (! seal)
    {
        resultText = "No key could be made: nothing was exported.";
        repaint();
        return;
    }

    const ExportRequest request{folder, rowOrder, nameField.getText(), nullptr, chosenSamples()};
    // The sealing carries the key, the file it is saved to and the time of the export.
    const ExportJob::Sealing sealing{*seal, keyFile, juce::Time::getCurrentTime()};

    if (! runWithoutThrowing ([this, &request, &sealing]
                              { startJob (std::make_unique<ExportJob> (processor, request, sealing)); }))
    {
        resultText = couldNotStart;
        repaint();
    }
}
