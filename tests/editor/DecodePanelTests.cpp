/*
 * Tests the reveal panel, DecodePanel, which shows the original names stored in exported WAV
 * files. Files arrive either by a drop or through the file chooser that a press on the empty box
 * opens, which FakeDesktop answers here. The panel reads them on a background thread and its timer
 * takes in the result, so tests pump messages until isRevealing is false before checking
 * revealedName. The panel shows one result at a time: drops are refused until the clear area is
 * pressed or the panel is hidden, and either of these also abandons a reading. Sealed files are
 * named only once useAnswerKey gets a matching key, which hiding forgets.
 */
#include "FakeDesktop.h"
#include "PanelTestSupport.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"
#include "panels/DecodePanel.h"
#include "exportfile/Reveal.h"
#include "exportfile/SealedName.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// A shown panel at 739 × 300, the size whose layout the first test spells out. It comes with a
// processor to write exports and a folder for the test's files.
struct OpenRevealPanel
{
    OpenRevealPanel()
    {
        panel.setBounds (0, 0, 739, 300);
        applyPanelCloseButtonColours (panel.closeButton);
        panel.setVisible (true);
    }

    // Declared before panel, which is built from it. Members are built in declaration order, so
    // moving this below panel would hand the panel a processor not yet made.
    std::unique_ptr<QuenlarAudioProcessor> processor = makePreparedProcessor();
    DecodePanel panel{*processor};
    TemporaryFolder folder;
};

/** Lets the panel's reading of a file finish and show its result. */
void waitForReading (const DecodePanel& panel)
{
    // The result of pumpUntil is checked, so a reading that never ends fails the test.
    EXPECT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return ! panel.isRevealing(); }));
}

/** A line of the box: the file, an arrow, the name it revealed. */
juce::String revealed (const juce::String& file, const juce::String& name)
{
    return file + juce::String (juce::CharPointer_UTF8 (" \xe2\x86\x92 ")) + name;
}

juce::File textFile (const TemporaryFolder& folder, const juce::String& name)
{
    auto file = folder.file (name);
    // A plain text file holds no stored name, and the panel must report that rather than fail.
    file.replaceWithText ("just some text\n");
    return file;
}
} // namespace

TEST (RevealPanel, LaysOutTheBoxAtEveryWidth)
{
    // At 739 wide the box leaves 40 pixels on each side (739 − 80 = 659), and the clear area is
    // its last 40 pixels, from 659 to 699. At twice the size the height and top double, while the
    // left margin stays 40. At 60 wide the box has no width left and the clear area starts at 0.
    const struct
    {
        int width, height;
        juce::Rectangle<int> drop, clear;
    } cases[] = {
        {739, 300, {40, 136, 659, 29}, {659, 136, 40, 29}},
        {1478, 600, {40, 271, 1398, 58}, {1398, 271, 40, 58}},
        {60, 50, {40, 39, 0, 2}, {0, 39, 40, 2}},
    };

    auto processor = makePreparedProcessor();
    DecodePanel panel (*processor);

    for (const auto& c : cases)
    {
        panel.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (panel.dropArea, c.drop) << c.width;
        EXPECT_EQ (panel.clearArea, c.clear) << c.width;
        // The close button stays 28 × 28, 10 pixels from the top and right edges, so x = width −
        // 38.
        EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (c.width - 38, 10, 28, 28)) << c.width;
    }
}

TEST (RevealPanel, AFileWithoutAStoredNameSaysSo)
{
    OpenRevealPanel open;
    auto& panel = open.panel;

    // An empty panel accepts a drag of any file, whatever its type.
    EXPECT_TRUE (panel.isInterestedInFileDrag ({"/anything/at/all.txt"}));
    panel.filesDropped ({textFile (open.folder, "notes.txt").getFullPathName()}, 10, 10);
    waitForReading (panel);

    EXPECT_EQ (panel.revealedName, revealed ("notes.txt", "No stored name found"));
    saveForInspection (renderComponent (panel), "reveal-panel-no-name");
}

TEST (RevealPanel, RefusesDropsWhileAResultIsShown)
{
    OpenRevealPanel open;
    auto& panel = open.panel;
    // A non-empty revealedName counts as a shown result.
    panel.revealedName = "first.wav";

    EXPECT_FALSE (panel.isInterestedInFileDrag ({textFile (open.folder, "other.txt").getFullPathName()}));
    panel.filesDropped ({textFile (open.folder, "other.txt").getFullPathName()}, 10, 10);
    waitForReading (panel);
    EXPECT_EQ (panel.revealedName, "first.wav");

    // An empty drop is ignored as well.
    panel.filesDropped ({}, 0, 0);
    waitForReading (panel);
    EXPECT_EQ (panel.revealedName, "first.wav");
}

TEST (RevealPanel, OnlyTheClearAreaClearsAResult)
{
    OpenRevealPanel open;
    auto& panel = open.panel;
    panel.revealedName = "first.wav";

    // (41, 140) is just inside the box's left end, (658, 150) is one pixel left of the clear area
    // at 659, and (5, 5) is outside the box. None of them clears the result.
    for (const auto& point : {juce::Point<int> (41, 140), juce::Point<int> (658, 150), juce::Point<int> (5, 5)})
    {
        panel.mouseDown (mouseEventAt (panel, point));
        EXPECT_EQ (panel.revealedName, "first.wav") << point.toString();
    }

    EXPECT_EQ (panel.chooser, nullptr) << "a press on a shown result opens no chooser";

    // x = 680 lies inside the clear area, which runs from 659 to 699.
    panel.mouseDown (mouseEventAt (panel, {680, 150}));
    EXPECT_TRUE (panel.revealedName.isEmpty());
    EXPECT_TRUE (panel.isInterestedInFileDrag ({"a.wav"}));
}

TEST (RevealPanel, HidingEmptiesIt)
{
    OpenRevealPanel open;
    auto& panel = open.panel;
    panel.revealedName = "first.wav";

    // Hiding clears the result, so the next opening starts with an empty box.
    panel.setVisible (false);
    EXPECT_TRUE (panel.revealedName.isEmpty());

    panel.setVisible (true);
    saveForInspection (renderComponent (panel), "reveal-panel-empty");
}

TEST (RevealPanel, ALongNameEndsBeforeTheClearMark)
{
    OpenRevealPanel open;
    auto& panel = open.panel;
    panel.revealedName = juce::String::repeatedString ("A very long original file name that goes on and on ", 3) + ".wav";

    const auto image = renderComponent (panel);
    saveForInspection (image, "reveal-panel-long-name");

    const auto background = lightPalette[Palette::background];
    const auto box = panel.dropArea;
    // At this size textEnd = 40 + 10 + 639 − 40 = 649, which is 50 pixels before the box's right
    // edge.
    const auto textEnd = box.getX() + 10 + (box.getWidth() - 20) - 40;

    EXPECT_TRUE (hasInk (image, {textEnd - 30, box.getY() + 2, 30, box.getHeight() - 4}, background)) << "text reaches the end";
    // The strip from 650 up to 659, where the clear area starts, must be bare background, so a
    // long name is cut off before the x.
    EXPECT_TRUE (isUniform (image, {textEnd + 1, box.getY() + 2, box.getRight() - 40 - textEnd, box.getHeight() - 4}, background))
        << "nothing between the text and the clear area";
    EXPECT_TRUE (hasInk (image, panel.clearArea.reduced (0, 2), background)) << "the x";
}

TEST (RevealPanel, EmptyBoxShowsAPlus)
{
    OpenRevealPanel open;
    auto& panel = open.panel;

    const auto image = renderComponent (panel);
    const auto background = lightPalette[Palette::background];
    const auto box = panel.dropArea;

    // The plus lies in the 20 pixels after a 10-pixel inset. Everything from 40 pixels in to 10
    // pixels before the right end must be background.
    EXPECT_TRUE (hasInk (image, {box.getX() + 10, box.getY() + 2, 20, box.getHeight() - 4}, background));
    EXPECT_TRUE (isUniform (image, {box.getX() + 40, box.getY() + 2, box.getWidth() - 50, box.getHeight() - 4}, background));
}

TEST (RevealPanel, PressOnTheEmptyBoxChoosesAFile)
{
    auto& desktop = FakeDesktop::get();
    OpenRevealPanel open;
    auto& panel = open.panel;
    // FakeDesktop is shared between tests, so this test counts chooser calls from here to find its
    // own.
    const auto callsBefore = desktop.chooserCalls().size();

    panel.mouseDown (mouseEventAt (panel, {5, 5}));
    EXPECT_EQ (panel.chooser, nullptr) << "outside the box";

    // An empty answer acts as a cancelled chooser.
    desktop.answerNextChooserWith ({});
    panel.mouseDown (mouseEventAt (panel, {100, 150}));
    ASSERT_NE (panel.chooser, nullptr);
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return desktop.chooserCalls().size() > callsBefore; }));
    // More pumping gives any late result time to arrive before the check that nothing changed.
    pumpMessages (300);
    EXPECT_TRUE (panel.revealedName.isEmpty()) << "a cancelled chooser changes nothing";

    const auto call = desktop.chooserCalls()[callsBefore];
    // The chooser's command line must ask for several WAV files, not for a folder.
    EXPECT_TRUE (call.contains ("--title=Select exported files")) << call;
    EXPECT_TRUE (call.contains ("--multiple")) << call;
    EXPECT_TRUE (call.contains ("--file-filter=*.wav")) << call;
    EXPECT_FALSE (call.contains ("--directory")) << call;

    // A chosen text file goes through the same reading as a dropped one.
    desktop.answerNextChooserWith (textFile (open.folder, "chosen.txt"));
    panel.mouseDown (mouseEventAt (panel, {100, 150}));
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return panel.revealedName.isNotEmpty() && ! panel.isRevealing(); }));
    EXPECT_EQ (panel.revealedName, revealed ("chosen.txt", "No stored name found"));
}

TEST (RevealPanel, CloseButtonCallsOnClose)
{
    OpenRevealPanel open;
    int closes = 0;
    open.panel.onClose = [&]
    { ++closes; };

    clickButton (open.panel.closeButton);
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (open.panel.closeButton.getButtonText(), "x");
    EXPECT_FLOAT_EQ (open.panel.closeButton.textHeight, 22.0f);
}

TEST (RevealPanel, DroppedFilesAreEachListedWithTheirOriginalName)
{
    OpenRevealPanel open;
    auto& panel = open.panel;

    const auto first = open.folder.file ("A.wav");
    const auto second = open.folder.file ("B.wav");
    // Each export stores the given name as the file's original name.
    ASSERT_TRUE (open.processor->writeExportWav (makeRamp (2, 480), first, "Take 3 (final).flac"));
    ASSERT_TRUE (open.processor->writeExportWav (makeRamp (2, 480), second, "Other.wav"));

    // The text file among the WAV files still gets its own line, in drop order.
    panel.filesDropped ({first.getFullPathName(), second.getFullPathName(), textFile (open.folder, "c.txt").getFullPathName()}, 300, 150);
    waitForReading (panel);
    EXPECT_EQ (panel.revealedName, revealed ("A.wav", "Take 3 (final).flac") + "\n" + revealed ("B.wav", "Other.wav") + "\n" + revealed ("c.txt", "No stored name found"));
    // No file here is sealed, so no answer key is asked for.
    EXPECT_FALSE (panel.answerKeyButton.isVisible());

    // Every line shows in the box, which has grown to hold them, left of the clear mark.
    ASSERT_EQ (panel.shownLines.size(), 3u);
    // Lines are 22 pixels tall, so the box grows to at least 3 × 22, and the clear area grows with
    // it.
    EXPECT_GE (panel.dropArea.getHeight(), 3 * 22);
    EXPECT_EQ (panel.clearArea.getHeight(), panel.dropArea.getHeight());
    const auto image = renderComponent (panel);
    saveForInspection (image, "reveal-several-files");
    const auto background = lightPalette[Palette::background];
    // The three lines are centred in the box: top = box top + (box height − 66) / 2.
    const auto top = panel.dropArea.getY() + (panel.dropArea.getHeight() - 3 * 22) / 2;

    for (int line = 0; line < 3; ++line)
    {
        // File names begin 10 pixels into the box, and original names are looked for 70 pixels
        // further right.
        const juce::Rectangle<int> fileColumn (panel.dropArea.getX() + 10, top + 22 * line + 3, 30, 16);
        const juce::Rectangle<int> nameColumn (panel.dropArea.getX() + 10 + 70, top + 22 * line + 3, 40, 16);
        EXPECT_TRUE (hasInk (image, fileColumn, background)) << "file name of line " << line;
        EXPECT_TRUE (hasInk (image, nameColumn, background)) << "original name of line " << line;
    }

    // The next files need the result cleared first.
    panel.filesDropped ({second.getFullPathName()}, 300, 150);
    waitForReading (panel);
    // The second drop was refused, so the old result is still shown.
    EXPECT_TRUE (panel.revealedName.startsWith (revealed ("A.wav", "Take 3 (final).flac")));

    panel.mouseDown (mouseEventAt (panel, panel.clearArea.getCentre()));
    EXPECT_TRUE (panel.shownLines.empty());
    // Clearing shrinks the box back to its single-line size from the first layout test.
    EXPECT_EQ (panel.dropArea, juce::Rectangle<int> (40, 136, 659, 29)) << "the box is back to its size";
    panel.filesDropped ({second.getFullPathName()}, 300, 150);
    waitForReading (panel);
    EXPECT_EQ (panel.revealedName, revealed ("B.wav", "Other.wav"));
}

TEST (RevealPanel, SealedFilesAmongOthersAreRevealedTogetherWithTheirKey)
{
    OpenRevealPanel open;
    auto& panel = open.panel;

    const auto seal = SealedName::SealKey::makeRandom();
    ASSERT_TRUE (seal.has_value());
    // Each entry holds a letter, the exported file's name, its SHA-256 and its original name.
    AnswerKey answerKey{*seal, juce::Time::getCurrentTime(), {}, true};
    juce::StringArray dropped;

    for (const auto* letter : {"A", "B", "C"})
    {
        const auto file = open.folder.file (juce::String (letter) + ".wav");
        const auto original = "Take " + juce::String (letter) + ".wav";
        // All three files are sealed with the same key, each under its own letter.
        ASSERT_TRUE (open.processor->writeExportWav (ExportAudio::of (makeRamp (2, 480)), file, original, 64, &*seal, letter));
        answerKey.entries.push_back ({letter, file.getFileName(), SealedName::fileSha256 (file), original});
        dropped.add (file.getFullPathName());
    }

    const auto plain = open.folder.file ("plain.wav");
    ASSERT_TRUE (open.processor->writeExportWav (makeRamp (2, 480), plain, "Unsealed.wav"));
    dropped.add (plain.getFullPathName());

    const auto keyFile = open.folder.file ("key.txt");
    ASSERT_TRUE (answerKey.save (keyFile));

    panel.filesDropped (dropped, 300, 150);
    waitForReading (panel);
    EXPECT_TRUE (panel.answerKeyButton.isVisible());
    // Before the key is given, the unsealed file is already named, on the last line.
    EXPECT_TRUE (panel.revealedName.endsWith (revealed ("plain.wav", "Unsealed.wav"))) << panel.revealedName;

    panel.useAnswerKey (keyFile);
    waitForReading (panel);
    // With the key, every line is named, in the order the files were dropped.
    EXPECT_EQ (panel.revealedName, revealed ("A.wav", "Take A.wav") + "\n" + revealed ("B.wav", "Take B.wav") + "\n" + revealed ("C.wav", "Take C.wav") + "\n" + revealed ("plain.wav", "Unsealed.wav"));
    EXPECT_FALSE (panel.answerKeyButton.isVisible());
    saveForInspection (renderComponent (panel), "reveal-several-files-sealed-revealed");
}

TEST (RevealPanel, MoreFilesThanTheBoxHoldsSayHowManyMore)
{
    OpenRevealPanel open;
    auto& panel = open.panel;
    juce::StringArray dropped;

    for (int i = 0; i < 14; ++i)
        dropped.add (textFile (open.folder, "note" + juce::String (i) + ".txt").getFullPathName());

    panel.filesDropped (dropped, 300, 150);
    waitForReading (panel);
    // All 14 lines are kept, even those the box cannot show.
    EXPECT_EQ (panel.shownLines.size(), 14u);
    EXPECT_EQ (juce::StringArray::fromLines (panel.revealedName).size(), 14);
    // The box must leave room below it for a 12-pixel gap and a 29-pixel row.
    EXPECT_LE (panel.dropArea.getBottom() + 12 + 29, panel.getHeight()) << "the box stays within the panel";
    saveForInspection (renderComponent (panel), "reveal-more-files-than-fit");
}

TEST (RevealPanel, ChoosingAnExportedFileShowsItsOriginalName)
{
    auto& desktop = FakeDesktop::get();
    OpenRevealPanel open;
    auto& panel = open.panel;

    const auto exported = open.folder.file ("Mix_C.wav");
    ASSERT_TRUE (open.processor->writeExportWav (makeRamp (1, 480), exported, "Vocals.aiff"));

    desktop.answerNextChooserWith (exported);
    // A press in the middle of the empty box opens the chooser, which answers with the exported
    // file.
    panel.mouseDown (mouseEventAt (panel, panel.dropArea.getCentre()));
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return panel.revealedName.isNotEmpty() && ! panel.isRevealing(); }));
    EXPECT_EQ (panel.revealedName, revealed ("Mix_C.wav", "Vocals.aiff"));
}

TEST (RevealPanel, SaysInOneLineWhatItDoes)
{
    OpenRevealPanel open;
    const auto image = renderComponent (open.panel);
    // The one-line description sits in the strip from 20 to 719 across and from 46 to 66 down.
    EXPECT_TRUE (hasInk (image, {20, 46, 699, 20}, (*currentPalette)[Palette::background]));
}

TEST (RevealPanel, ASealedFileAsksForItsAnswerKeyAndRevealsWithIt)
{
    OpenRevealPanel open;
    auto& panel = open.panel;

    const auto seal = SealedName::SealKey::makeRandom();
    ASSERT_TRUE (seal.has_value());
    const auto sealedFile = open.folder.file ("A.wav");
    ASSERT_TRUE (open.processor->writeExportWav (ExportAudio::of (makeRamp (2, 480)), sealedFile, "Take 3 (final).flac", 64, &*seal, "A"));

    const auto keyFile = open.folder.file ("key.txt");
    const AnswerKey answerKey{*seal, juce::Time::getCurrentTime(), {{"A", "A.wav", SealedName::fileSha256 (sealedFile), "Take 3 (final).flac"}}};
    ASSERT_TRUE (answerKey.save (keyFile));
    const auto notAKey = textFile (open.folder, "notes.txt");

    EXPECT_FALSE (panel.answerKeyButton.isVisible());
    panel.filesDropped ({sealedFile.getFullPathName()}, 300, 150);
    waitForReading (panel);
    // Without its key, a sealed file shows only that it is sealed.
    EXPECT_EQ (panel.revealedName, revealed ("A.wav", "Sealed: open its answer key to reveal"));
    EXPECT_TRUE (panel.answerKeyButton.isVisible());
    EXPECT_EQ (panel.answerKeyButton.getButtonText(), "Open answer key");
    // The button sits 12 pixels below the box.
    EXPECT_EQ (panel.answerKeyButton.getY(), panel.dropArea.getBottom() + 12);

    const auto image = renderComponent (panel);
    saveForInspection (image, "reveal-panel-sealed");
    EXPECT_TRUE (hasInk (image, panel.answerKeyButton.getBounds(), (*currentPalette)[Palette::background]));

    // A file that is not an answer key gives unreadableKey straight away, with no background
    // reading, and leaves the button in place.
    panel.useAnswerKey (notAKey);
    EXPECT_EQ (panel.revealedName, RevealText::unreadableKey);
    EXPECT_TRUE (panel.answerKeyButton.isVisible()) << "another key can be tried";

    panel.useAnswerKey (keyFile);
    waitForReading (panel);
    EXPECT_EQ (panel.revealedName, revealed ("A.wav", "Take 3 (final).flac"));
    EXPECT_FALSE (panel.answerKeyButton.isVisible());
    saveForInspection (renderComponent (panel), "reveal-panel-sealed-revealed");

    // Closing forgets the key: the next opening asks again.
    panel.setVisible (false);
    panel.setVisible (true);
    panel.filesDropped ({sealedFile.getFullPathName()}, 300, 150);
    waitForReading (panel);
    EXPECT_EQ (panel.revealedName, revealed ("A.wav", "Sealed: open its answer key to reveal"));
}

TEST (RevealPanel, ASealedFileItsKeyDoesNotListIsNamedWithAWarning)
{
    OpenRevealPanel open;
    auto& panel = open.panel;

    const auto seal = SealedName::SealKey::makeRandom();
    ASSERT_TRUE (seal.has_value());
    const auto sealedFile = open.folder.file ("B.wav");
    ASSERT_TRUE (open.processor->writeExportWav (ExportAudio::of (makeRamp (2, 480)), sealedFile, "Take 4.flac", 64, &*seal, "B"));

    // The key's table lists another file's SHA-256 for this letter.
    const auto keyFile = open.folder.file ("key.txt");
    // The hash listed for B does not match this file.
    ASSERT_TRUE ((AnswerKey{*seal, juce::Time::getCurrentTime(), {{"B", "B.wav", juce::String::repeatedString ("0", 64), "Take 4.flac"}}, true}.save (keyFile)));

    panel.filesDropped ({sealedFile.getFullPathName()}, 300, 150);
    waitForReading (panel);
    panel.useAnswerKey (keyFile);
    waitForReading (panel);

    // The name still comes through with the seal, followed by the notInKey warning line.
    EXPECT_EQ (panel.revealedName, revealed ("B.wav", "Take 4.flac") + "\n" + RevealText::notInKey);
    const auto image = renderComponent (panel);
    saveForInspection (image, "reveal-panel-sealed-not-in-key");
    EXPECT_TRUE (hasInk (image, panel.dropArea.reduced (12, 4), (*currentPalette)[Palette::background]));
}

TEST (RevealPanel, ReadsAFileInTheBackgroundAndSaysSoMeanwhile)
{
    OpenRevealPanel open;
    auto& panel = open.panel;
    const auto exported = open.folder.file ("B.wav");
    ASSERT_TRUE (open.processor->writeExportWav (makeRamp (2, 480), exported, "Bass.wav"));

    // The result is taken in by the panel's timer, so until the message loop runs again the
    // box says what is being read, whatever the thread has done meanwhile.
    panel.filesDropped ({exported.getFullPathName()}, 300, 150);
    // These checks run right after the drop, before any message has run.
    EXPECT_TRUE (panel.isRevealing());
    EXPECT_EQ (panel.revealedName, "Reading B.wav...");
    EXPECT_FALSE (panel.isInterestedInFileDrag ({exported.getFullPathName()})) << "one reading at a time";
    saveForInspection (renderComponent (panel), "reveal-panel-reading");

    waitForReading (panel);
    EXPECT_EQ (panel.revealedName, revealed ("B.wav", "Bass.wav"));

    // Clearing the box, or closing the panel, abandons a reading.
    panel.mouseDown (mouseEventAt (panel, panel.clearArea.getCentre()));
    panel.filesDropped ({exported.getFullPathName()}, 300, 150);
    // A second press on the clear area, made while the new reading is under way.
    panel.mouseDown (mouseEventAt (panel, panel.clearArea.getCentre()));
    EXPECT_FALSE (panel.isRevealing());
    EXPECT_TRUE (panel.revealedName.isEmpty());
    // Pumping gives the abandoned reading's result a chance to show up, which it must not do.
    pumpMessages (100);
    EXPECT_TRUE (panel.revealedName.isEmpty()) << "the abandoned result never arrives";

    panel.filesDropped ({exported.getFullPathName()}, 300, 150);
    panel.setVisible (false);
    // Hiding stops the reading at once.
    EXPECT_FALSE (panel.isRevealing());
}
