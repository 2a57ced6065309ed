/*
 * Tests the export panel against a prepared processor: its layout at two widths, how the name
 * field is tied to the processor, its palette colours, and the whole export path from the folder
 * chooser or a direct exportInto call through to the result text. FakeDesktop stands in for the
 * folder and save dialogs and for showing the written folder. It records each chooser call as a
 * command line that the tests search for flags. Exports finish asynchronously, so tests poll with
 * waitForExport or FakeDesktop::pumpUntil. Some tests hold the processor's track storage lock to
 * stop an export part way.
 */
#include "../export/FileSizeLimit.h"
#include "FakeDesktop.h"
#include "PanelTestSupport.h"
#include "panels/ExportPanel.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"
#include "exportfile/AnswerKey.h"
#include "exportfile/Reveal.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Each character goes in as a key press with no key code or modifiers, so the field's own key
// handling applies, unlike setText. The pump afterwards lets change notifications reach the
// processor.
void type (juce::TextEditor& field, const juce::String& text)
{
    for (auto character : text)
        field.keyPressed (juce::KeyPress (0, {}, character));

    pumpMessages (10);
}

/** Lets the panel's export finish and show its result. */
void waitForExport (const ExportPanel& panel)
{
    // If pumpUntil gives up, this records a failure but lets the test go on.
    EXPECT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return ! panel.isExporting(); }));
}
} // namespace

TEST (ExportPanel, PlacesItsControlsInPanelPixels)
{
    auto processor = makePreparedProcessor();
    ExportPanel panel (*processor);

    // The second width is twice the first. The close button is pinned 38 px from the right edge,
    // and the field and button are centred on width / 2. At 739 that puts the close button at x
    // 701 and the field at x 215.
    for (const auto width : {739, 1478})
    {
        panel.setBounds (0, 0, width, 300);
        EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (width - 38, 10, 28, 28));
        EXPECT_EQ (panel.nameField.getBounds(), juce::Rectangle<int> (width / 2 - 154, 195, 308, 29));
        EXPECT_EQ (panel.exportButton.getBounds(), juce::Rectangle<int> (width / 2 - 70, 236, 140, 29));
    }

    EXPECT_EQ (panel.exportButton.getButtonText(), "Export");
    EXPECT_TRUE (panel.exportButton.highlightOnHover);
    EXPECT_FLOAT_EQ (panel.exportButton.textHeight, 20.0f);
    EXPECT_EQ (panel.closeButton.getButtonText(), "x");
    EXPECT_FLOAT_EQ (panel.closeButton.textHeight, 22.0f);
    EXPECT_FALSE (panel.nameField.isMultiLine());
}

TEST (ExportPanel, NameFieldKeepsTheProcessorsNameAtEveryKeystroke)
{
    auto processor = makePreparedProcessor();
    processor->setExportName ("Kept");

    {
        // The inner scope destroys the first panel, so the reopened panel can only get its text
        // from the processor.
        ExportPanel panel (*processor);
        EXPECT_EQ (panel.nameField.getText(), "Kept");

        // Clearing with a notification empties the processor's name once messages are pumped.
        panel.nameField.setText ({}, juce::sendNotification);
        pumpMessages (10);
        EXPECT_EQ (processor->exportName(), "");

        // The name is checked after each call to type(), so the processor follows every keystroke
        // rather than only a finished edit.
        type (panel.nameField, "Mi");
        EXPECT_EQ (panel.nameField.getText(), "Mi");
        EXPECT_EQ (processor->exportName(), "Mi");
        type (panel.nameField, "x");
        EXPECT_EQ (processor->exportName(), "Mix");
    }

    // A new window's panel starts with the name typed in the last one.
    ExportPanel reopened (*processor);
    EXPECT_EQ (reopened.nameField.getText(), "Mix");
}

TEST (ExportPanel, NameFieldRefusesASixtyFirstCharacter)
{
    auto processor = makePreparedProcessor();
    ExportPanel panel (*processor);

    // Sixty characters fill the field. The sixty-first is dropped both from the field and from the
    // processor's name.
    type (panel.nameField, juce::String::repeatedString ("a", 60));
    EXPECT_EQ (panel.nameField.getText().length(), 60);

    type (panel.nameField, "b");
    EXPECT_EQ (panel.nameField.getText(), juce::String::repeatedString ("a", 60));
    EXPECT_EQ (processor->exportName().length(), 60);
}

TEST (ExportPanel, HintShowsOnlyWhileUnfocused)
{
    auto processor = makePreparedProcessor();
    ExportPanel panel (*processor);
    panel.setBounds (0, 0, 739, 300);
    panel.refreshColours();

    EXPECT_EQ (panel.nameField.getTextToShowWhenEmpty(), "Name (optional)");

    panel.addToDesktop (0);
    panel.setVisible (true);
    panel.nameField.grabKeyboardFocus();
    pumpMessages (50);

    // Whether the field really gets focus depends on the desktop the test runs on, so both
    // branches check the same switch of the hint.
    if (panel.nameField.hasKeyboardFocus (false))
    {
        EXPECT_TRUE (panel.nameField.getTextToShowWhenEmpty().isEmpty());
        // The export button is made focusable so that grabbing focus moves it off the field.
        panel.exportButton.setWantsKeyboardFocus (true);
        panel.exportButton.grabKeyboardFocus();
        pumpMessages (50);
        EXPECT_EQ (panel.nameField.getTextToShowWhenEmpty(), "Name (optional)");
    }
    else
    {
        // Without a focusable window the field still switches on the framework's calls.
        panel.nameField.focusGained (juce::Component::focusChangedByMouseClick);
        EXPECT_TRUE (panel.nameField.getTextToShowWhenEmpty().isEmpty());
        panel.nameField.focusLost (juce::Component::focusChangedByMouseClick);
        EXPECT_EQ (panel.nameField.getTextToShowWhenEmpty(), "Name (optional)");
    }

    // The panel is a local, so it is taken off the desktop before it is destroyed.
    panel.removeFromDesktop();
}

TEST (ExportPanel, RefreshTakesTheCurrentPalette)
{
    const PaletteGuard guard;
    auto processor = makePreparedProcessor();
    ExportPanel panel (*processor);
    panel.setBounds (0, 0, 739, 300);

    for (const auto light : {false, true})
    {
        selectPalette (light);
        const auto& palette = light ? lightPalette : darkPalette;
        panel.refreshColours();

        // The export button's fill is the same fixed colour in both palettes, while its outline
        // follows the palette's text colour.
        EXPECT_EQ (panel.exportButton.onColour, juce::Colour (0xffb95d26));
        EXPECT_EQ (panel.exportButton.outlineColour, palette[Palette::text]);
        EXPECT_EQ (panel.exportButton.hoverTextColour, panelActionTextColour);
        EXPECT_EQ (panel.closeButton.onColour, palette[Palette::panelButtonOn]);
        EXPECT_EQ (panel.nameField.placeholderColour, palette[Palette::text]);
        EXPECT_EQ (panel.nameField.outlineColour, palette[Palette::text]);
        EXPECT_EQ (panel.nameField.findColour (juce::TextEditor::textColourId), palette[Palette::text]);
        // The selection highlight is the text colour at alpha 51 out of 255.
        EXPECT_EQ (panel.nameField.findColour (juce::TextEditor::highlightColourId), palette[Palette::text].withAlpha ((juce::uint8) 51));
        EXPECT_TRUE (panel.nameField.findColour (juce::TextEditor::backgroundColourId).isTransparent());

        const auto image = renderComponent (panel);
        saveForInspection (image, light ? "export-panel-light" : "export-panel-dark");

        const auto field = panel.nameField.getBounds();
        EXPECT_EQ (image.getPixelAt (field.getX(), field.getCentreY()), palette[Palette::text]) << "field frame";
        EXPECT_TRUE (hasInk (image, {40, 64, 659, 100}, palette[Palette::background])) << "explanation";
    }
}

TEST (ExportPanel, CancelledChooserKeepsThePanelOpen)
{
    auto& desktop = FakeDesktop::get();
    const auto callsBefore = desktop.chooserCalls().size();

    auto processor = makePreparedProcessor();
    ExportPanel panel (*processor);
    panel.setVisible (true);
    int closes = 0;
    panel.onClose = [&]
    { ++closes; };

    // An empty answer makes the fake chooser behave as cancelled.
    desktop.answerNextChooserWith ({});
    clickButton (panel.exportButton);
    // The click creates the chooser at once. The fake records the call only later, so the test
    // pumps until the record appears.
    ASSERT_NE (panel.chooser, nullptr);
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return desktop.chooserCalls().size() > callsBefore; }));
    // The extra pumping gives the cancellation time to run, so a close it wrongly caused would be
    // counted.
    pumpMessages (300);

    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (panel.isVisible());

    const auto call = desktop.chooserCalls()[callsBefore];
    EXPECT_TRUE (call.contains ("--title=Choose export folder")) << call;
    EXPECT_TRUE (call.contains ("--directory")) << call;
    EXPECT_FALSE (call.contains ("--multiple")) << call;

    // An empty folder passed straight to exportInto must not close the panel either.
    panel.exportInto ({});
    EXPECT_EQ (closes, 0);
}

TEST (ExportPanel, CloseButtonCallsOnClose)
{
    auto processor = makePreparedProcessor();
    ExportPanel panel (*processor);
    int closes = 0;

    // A click before onClose is set must be harmless. Only the second click counts, which gives 1.
    clickButton (panel.closeButton);
    panel.onClose = [&]
    { ++closes; };
    clickButton (panel.closeButton);
    EXPECT_EQ (closes, 1);
}

TEST (ExportPanel, AnExportThatClippedStaysOpenAndSaysWhere)
{
    auto& desktop = FakeDesktop::get();
    const auto openedBefore = desktop.opened().size();
    const TemporaryFolder temporary;

    auto processor = makePreparedProcessor();
    // The ramp gets two samples beyond full scale, 1.5 in channel 0 and -2.0 in channel 1, so the
    // result reports 2 clipped samples for slot 0's file, A.wav.
    auto hot = makeRamp (2, 480);
    hot.setSample (0, 5, 1.5f);
    hot.setSample (1, 7, -2.0f);
    fillSlot (*processor, 0, hot, "hot.wav");
    fillSlot (*processor, 1, makeRamp (2, 480), "calm.wav");

    ExportPanel panel (*processor);
    panel.setBounds (0, 0, 739, 400);
    panel.setVisible (true);
    int closes = 0;
    panel.onClose = [&]
    { ++closes; };

    // Unsealed, and exact, so that the samples beyond full scale are written as they are.
    panel.sealToggle.setToggleState (false, juce::dontSendNotification);
    panel.exactToggle.setToggleState (true, juce::dontSendNotification);
    const juce::Rectangle<int> resultArea (20, 328, 699, 30);
    // Before any export, the result line is plain background.
    EXPECT_FALSE (hasInk (renderComponent (panel), resultArea, (*currentPalette)[Palette::background])) << "no result yet";

    panel.exportInto (temporary.folder());
    waitForExport (panel);

    const auto written = "2 of 2 files written to " + temporary.folder().getFullPathName() + ".";
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (panel.resultText, written + "\nA.wav: 2 samples above full scale clipped.");
    // A finished export asks the fake desktop to show its folder, which raises the opened count by
    // one.
    EXPECT_TRUE (desktop.waitUntilOpened (openedBefore + 1)) << "what was written is shown";

    const auto image = renderComponent (panel);
    saveForInspection (image, "export-panel-clipped");
    EXPECT_TRUE (hasInk (image, resultArea, (*currentPalette)[Palette::background])) << "result line";

    // A clean export says only where its files went, and the next opening starts blank.
    ProcessorTestAccess::slot (*processor, 0).playAudio.applyGain (0.25f);
    panel.exportInto (temporary.folder());
    waitForExport (panel);
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (panel.resultText, written);

    // Hiding and showing the panel clears the last result.
    panel.setVisible (false);
    panel.setVisible (true);
    EXPECT_TRUE (panel.resultText.isEmpty());
}

TEST (ExportPanel, SealingIsAnOptionOnByDefaultAndTheLineSaysWhoCanReadTheNames)
{
    auto processor = makePreparedProcessor();
    ExportPanel panel (*processor);
    panel.setBounds (0, 0, 739, 360);
    panel.setVisible (true);

    EXPECT_EQ (panel.sealToggle.getButtonText(), "Seal names with an answer key");
    EXPECT_EQ (panel.exactToggle.getButtonText(), "Exact samples (may reveal the source)");
    EXPECT_TRUE (panel.sealToggle.getToggleState());
    // The three toggles sit side by side at y 274. At width 739 they span 34–284, 284–414 and
    // 414–704.
    EXPECT_EQ (panel.sealToggle.getBounds(), juce::Rectangle<int> (739 / 2 - 335, 274, 250, 24));
    EXPECT_EQ (panel.wholeTracksToggle.getBounds(), juce::Rectangle<int> (739 / 2 - 85, 274, 130, 24));
    EXPECT_EQ (panel.exactToggle.getBounds(), juce::Rectangle<int> (739 / 2 + 45, 274, 290, 24));

    const auto background = (*currentPalette)[Palette::background];
    const juce::Rectangle<int> line (20, 302, 699, 20);

    // The answer key is mentioned only while there is one; unsealed says who can read.
    struct Case
    {
        const char* what;
        bool sealed, wholeTracks, exact;
        ExportSamples samples;
        juce::String text;
    };

    // The last case sets both whole tracks and exact, expects ExportSamples::exact, and gets only
    // the exact-samples warning, so exact takes precedence.
    const Case cases[] = {
        {"sealed", true, false, false, ExportSamples::commonSpan, "Whoever holds the answer key can reveal the names."},
        {"unsealed", false, false, false, ExportSamples::commonSpan, "Not sealed: anyone with the files can read the original names."},
        {"whole tracks", true, true, false, ExportSamples::wholeTracks, "Whoever holds the answer key can reveal the names. " + BlindExport::wholeTracksWarning},
        {"exact samples", false, true, true, ExportSamples::exact, "Not sealed: anyone with the files can read the original names. " + BlindExport::exactSamplesWarning},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The toggles send notifications here so that the panel recomputes its chosen samples and
        // its line of text.
        panel.sealToggle.setToggleState (c.sealed, juce::sendNotification);
        panel.wholeTracksToggle.setToggleState (c.wholeTracks, juce::sendNotification);
        panel.exactToggle.setToggleState (c.exact, juce::sendNotification);
        EXPECT_EQ (panel.chosenSamples(), c.samples);
        EXPECT_EQ (panel.optionsText(), c.text);
        // Whatever the other toggles say, an unsealed export must never mention the answer key.
        EXPECT_FALSE (panel.optionsText().contains ("answer key") && ! c.sealed);
        EXPECT_TRUE (hasInk (renderComponent (panel), line, background));
    }

    panel.sealToggle.setToggleState (true, juce::sendNotification);
    panel.wholeTracksToggle.setToggleState (false, juce::sendNotification);
    panel.exactToggle.setToggleState (false, juce::sendNotification);
    const auto image = renderComponent (panel);
    saveForInspection (image, "export-panel-seal-option");
    EXPECT_TRUE (hasInk (image, panel.sealToggle.getBounds(), background)) << "the option";
}

TEST (ExportPanel, ASealedExportAsksWhereToKeepTheAnswerKeyAndWritesNothingWhenCancelled)
{
    auto& desktop = FakeDesktop::get();
    const auto callsBefore = desktop.chooserCalls().size();
    const TemporaryFolder temporary;

    auto processor = makePreparedProcessor();
    fillSlot (*processor, 0, makeRamp (2, 480), "first.wav");
    ExportPanel panel (*processor);
    panel.setVisible (true);
    panel.sealToggle.setToggleState (true, juce::dontSendNotification);
    int closes = 0;
    panel.onClose = [&]
    { ++closes; };

    desktop.answerNextChooserWith ({});
    // With sealing on, exportInto first asks where to save the answer key. The empty answer
    // cancels that dialog.
    panel.exportInto (temporary.file ("Export"));
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return desktop.chooserCalls().size() > callsBefore; }));
    pumpMessages (300);

    const auto call = desktop.chooserCalls()[callsBefore];
    EXPECT_TRUE (call.contains ("--title=Save the answer key")) << call;
    EXPECT_TRUE (call.contains ("--save")) << call;
    // The dialog opens in the proposed file's folder, the documents folder (see AnswerKey's tests).
    EXPECT_TRUE (call.contains ("--filename=Quenlar answer key ")) << call;

    EXPECT_EQ (closes, 0);
    // The folder was never created, so no export was made without a saved key.
    EXPECT_FALSE (temporary.file ("Export").exists()) << "nothing sealed under a key kept nowhere";
}

TEST (ExportPanel, ASealedExportSavesItsAnswerKeyAndSaysWhere)
{
    auto& desktop = FakeDesktop::get();
    const auto openedBefore = desktop.opened().size();
    const TemporaryFolder temporary;
    const auto folder = temporary.file ("Export");
    const auto keyFile = temporary.file ("Elsewhere").getChildFile ("key.txt");
    ASSERT_TRUE (keyFile.getParentDirectory().createDirectory());

    auto processor = makePreparedProcessor();
    fillSlot (*processor, 0, makeRamp (2, 480), "first.wav");
    // The second name is 205 characters long. The size check below shows that it makes B.wav no
    // larger than A.wav.
    fillSlot (*processor, 1, makeRamp (2, 480), juce::String::repeatedString ("long name ", 20) + ".flac");
    ExportPanel panel (*processor);
    panel.setVisible (true);
    panel.sealToggle.setToggleState (true, juce::dontSendNotification);
    int closes = 0;
    panel.onClose = [&]
    { ++closes; };

    // exportSealedInto takes the key file directly, so no save dialog is involved.
    panel.exportSealedInto (folder, keyFile);
    waitForExport (panel);

    EXPECT_EQ (closes, 0);
    EXPECT_EQ (panel.resultText, "2 of 2 files written to " + folder.getFullPathName() + ".\nAnswer key saved to " + keyFile.getFullPathName() + ".");
    EXPECT_TRUE (desktop.waitUntilOpened (openedBefore + 1));

    const auto answerKey = AnswerKey::load (keyFile);
    ASSERT_TRUE (answerKey.has_value());
    ASSERT_EQ (answerKey->entries.size(), 2u);
    EXPECT_EQ (folder.getChildFile ("A.wav").getSize(), folder.getChildFile ("B.wav").getSize());

    for (const auto& entry : answerKey->entries)
    {
        const auto file = folder.getChildFile (entry.fileName);
        // Without the key a file only says that it is sealed. With the key it gives back the name
        // it was filled from.
        EXPECT_EQ (revealFile (processor->getFormatManager(), file, nullptr).text, "Sealed: open its answer key to reveal");
        EXPECT_EQ (revealFile (processor->getFormatManager(), file, &*answerKey).text, entry.originalName);
    }
}

namespace
{
/** An open export panel over tracks long enough that an export takes a while. */
struct ExportingPanel
{
    ExportingPanel (int tracks, int seconds)
    {
        // Each slot gets its own seed for the noise and its own file name.
        for (int s = 0; s < tracks; ++s)
            fillSlot (*processor, s, makeNoise (2, 48000 * seconds, 0.5f, s + 1), "track " + juce::String (s) + ".wav");

        panel.setBounds (0, 0, 739, 420);
        panel.setVisible (true);
        // Unsealed, so these exports never stop to ask for an answer key.
        panel.sealToggle.setToggleState (false, juce::dontSendNotification);
    }

    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;

        // Only files directly inside the folder are listed. They are sorted case-sensitively so
        // comparisons don't depend on the order of the directory listing.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    // Member order matters. The folder is made from `temporary`, and the panel is built on the
    // processor, so they are declared after them and destroyed before them.
    TemporaryFolder temporary;
    juce::File folder = temporary.file ("Export");
    std::unique_ptr<QuenlarAudioProcessor> processor = makePreparedProcessor();
    ExportPanel panel{*processor};
};
} // namespace

TEST (ExportPanel, ShowsProgressWhileExportingAndWhatWasWrittenWhereAfter)
{
    auto& desktop = FakeDesktop::get();
    const auto openedBefore = desktop.opened().size();
    ExportingPanel open (4, 30);
    auto& panel = open.panel;
    const auto background = (*currentPalette)[Palette::background];
    const auto text = (*currentPalette)[Palette::text];

    panel.exportInto (open.folder);
    ASSERT_TRUE (panel.isExporting());

    // Taken once the export is into its second file, the lock stops it at its next block.
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;

    // The loop busy-waits for at most 60 seconds until 30 % is done. The assertion inside the lock
    // then tells a real stop from a time-out.
    while (panel.exportProgress() < 0.3 && juce::Time::getMillisecondCounter() < giveUp)
        juce::Thread::yield();

    {
        const juce::ScopedLock hold (ProcessorTestAccess::trackStorageLock (*open.processor));
        ASSERT_GE (panel.exportProgress(), 0.3);
        // With the export held at the lock, pumping lets the panel repaint its progress for the
        // snapshot.
        pumpMessages (200);
        ASSERT_TRUE (panel.isExporting());

        EXPECT_FALSE (panel.exportButton.isEnabled()) << "no second export";
        EXPECT_FALSE (panel.sealToggle.isEnabled());
        EXPECT_TRUE (panel.nameField.isReadOnly());

        const auto image = renderComponent (panel);
        saveForInspection (image, "export-progress");

        // The progress bar starts at the same x as the name field, 369 - 154 = 215.
        const auto barX = 739 / 2 - 154;
        EXPECT_TRUE (isUniform (image, {barX + 2, 331, 60, 4}, text)) << "a third is done";
        EXPECT_TRUE (isUniform (image, {barX + 280, 331, 20, 4}, background)) << "the rest is not";
        EXPECT_TRUE (hasInk (image, {20, 340, 699, 20}, background)) << "which file";
    }

    waitForExport (panel);
    // Once the lock is released, the export resumes and writes all four files under their letter
    // names.
    EXPECT_EQ (panel.resultText, "4 of 4 files written to " + open.folder.getFullPathName() + ".");
    EXPECT_EQ (open.filesInFolder(), juce::StringArray ("A.wav", "B.wav", "C.wav", "D.wav"));
    EXPECT_TRUE (panel.exportButton.isEnabled());
    EXPECT_TRUE (panel.sealToggle.isEnabled());
    EXPECT_FALSE (panel.nameField.isReadOnly());
    EXPECT_TRUE (desktop.waitUntilOpened (openedBefore + 1));

    const auto image = renderComponent (panel);
    saveForInspection (image, "export-result");
    EXPECT_TRUE (hasInk (image, {20, 328, 699, 20}, background)) << "result line";
}

TEST (ExportPanel, AFailedExportSaysHowManyFilesWereWrittenAndWhyTheOthersWereNot)
{
    ExportingPanel open (2, 1);
    auto& panel = open.panel;

    {
        // Each file would take about 288 kB.
        const FileSizeLimit limit (100000);
        panel.exportInto (open.folder);
        waitForExport (panel);
    }

    // The first line counts 0 of 2, and then each failed file gets its own line with the reason.
    EXPECT_EQ (panel.resultText, "0 of 2 files written to " + open.folder.getFullPathName() + ".\n"
                                 "A.wav could not be written: file too large.\n"
                                 "B.wav could not be written: file too large.");
    EXPECT_TRUE (open.filesInFolder().isEmpty()) << open.filesInFolder().joinIntoString (" ");
    saveForInspection (renderComponent (panel), "export-result-failed");
}

TEST (ExportPanel, ClosingThePanelCancelsTheExport)
{
    ExportingPanel open (2, 10);
    auto& panel = open.panel;
    int closes = 0;
    panel.onClose = [&]
    {
        ++closes;
        panel.setVisible (false);
    };

    {
        // Held, the lock keeps the export from beginning, so the close finds it running.
        const juce::ScopedLock hold (ProcessorTestAccess::trackStorageLock (*open.processor));
        panel.exportInto (open.folder);
        ASSERT_TRUE (panel.isExporting());

        // The close runs while the lock still holds the export back, and isExporting is already
        // false right after the click, so the close cancels the export.
        clickButton (panel.closeButton);
        EXPECT_EQ (closes, 1);
        EXPECT_FALSE (panel.isExporting());
    }

    // After the lock is released, pumping shows that the cancelled export leaves no result text
    // and no files.
    pumpMessages (100);
    EXPECT_TRUE (panel.resultText.isEmpty());
    EXPECT_TRUE (open.filesInFolder().isEmpty()) << open.filesInFolder().joinIntoString (" ");
}
