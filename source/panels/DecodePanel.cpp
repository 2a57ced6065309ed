/*
 * Lets the listener drop or choose exported files and shows, for each, the name it reveals,
 * reading one file at a time. reveal lists the files as entries, readFrom starts a RevealJob for
 * the next one and a 20 ms timer polls it; timerCallback stores the result and moves on, and
 * showEntries rebuilds the shown lines after every step. While any sealed file stays unrevealed
 * the answer-key button is offered, and a loaded key makes every listed file be read again with
 * it. show with empty text is the single reset, used when the clear area is clicked and when the
 * panel is hidden.
 */
#include "panels/DecodePanel.h"

#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"
#include "basics/NoThrow.h"
#include "exportfile/Reveal.h"

namespace
{
const juce::String howTo{"Drop or choose exported files to see their original names; sealed files also need their answer key."};
// The strip at the right end of the box that clears the result when clicked; paint keeps text out
// of it.
constexpr int clearAreaWidth = 40;
constexpr int revealPollMilliseconds = 20;
const juce::String unreadableFile{"The file could not be read"};
constexpr float lineTextHeight = 18.0f;
constexpr int lineHeight = 22;
constexpr int boxPadding = 4;
constexpr int arrowWidth = 28;

/** How a line reads as text: the file, an arrow, what it revealed. */
juce::String lineText (const DecodePanel::Line& line)
{
    // Lines without a file, such as a warning or the reading notice, read as their text alone.
    return line.file.isEmpty() ? line.text : line.file + juce::String (juce::CharPointer_UTF8 (" \xe2\x86\x92 ")) + line.text;
}
} // namespace

DecodePanel::DecodePanel (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    closeButton.textHeight = 22.0f;
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    answerKeyButton.textHeight = 18.0f;
    answerKeyButton.highlightOnHover = true;
    answerKeyButton.onClick = [this]
    {
        // A chooser that cannot open leaves the result as it was.
        [[maybe_unused]] const auto opened = runWithoutThrowing ([this]
                                                                 { chooseAnswerKey(); });
    };

    addAndMakeVisible (closeButton);
    addChildComponent (answerKeyButton);
    setInterceptsMouseClicks (true, true);
    refreshColours();
}

void DecodePanel::refreshColours()
{
    applyPanelActionButtonColours (answerKeyButton);
}

void DecodePanel::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    // Only the box's minimum height scales, relative to a 1478 px wide window.
    const auto scale = width > 0 ? (float) width / 1478.0f : 1.0f;

    // The box grows to hold a line per file, up to the room between the help line at the
    // top and the answer-key button below it.
    const auto linesHeight = (int) shownLines.size() * lineHeight + 2 * boxPadding;
    // The room left after 72 px above the box for the title and help line, and 53 px below it for
    // the answer-key button.
    const auto room = std::max (0, height - 72 - 53);
    // The box never gets shorter than the scaled minimum, even when the room is smaller; at width
    // 1478 that minimum is 58 px.
    const auto boxHeight = std::max (juce::roundToInt (58.0f * scale), std::min (linesHeight, room));
    // Both cases centre the box a little below the middle, but with several lines it may not start
    // above y = 72, so a tall box leaves the help line visible.
    const auto boxY = shownLines.size() > 1 ? std::max (72, std::max (0, height - 80) / 2 - boxHeight / 2 + 40)
                                            : std::max (0, height - 80) / 2 - boxHeight / 2 + 40;

    closeButton.setBounds (width - 38, 10, 28, 28);
    dropArea = {40, boxY, std::max (0, width - 80), boxHeight};
    // The clear area is the last 40 px inside the box, whose right edge is at width - 40.
    clearArea = {std::max (0, width - 80), boxY, clearAreaWidth, boxHeight};
    answerKeyButton.setBounds (width / 2 - 90, dropArea.getBottom() + 12, 180, 29);
}

void DecodePanel::paint (juce::Graphics& g)
{
    const auto& palette = *currentPalette;
    paintPanelBackdrop (g, getWidth(), getHeight(), "Reveal Exported Files");

    g.setColour (palette[Palette::text].withAlpha ((juce::uint8) 217));
    g.setFont (interfaceFont (16.0f));
    g.drawFittedText (howTo, 20, 46, std::max (0, getWidth() - 40), 20, juce::Justification::centredTop, 1);

    g.setColour (palette[Palette::text].withAlpha ((juce::uint8) 153));
    g.drawRect (dropArea, 1);

    const auto textWidth = std::max (0, dropArea.getWidth() - 20);
    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont (18.0f));

    // An empty box shows only "+", and a click on it opens the file chooser.
    if (revealedName.isEmpty())
    {
        g.drawText ("+", dropArea.getX() + 10, dropArea.getY(), textWidth, dropArea.getHeight(),
                    juce::Justification::centredLeft, false);
        return;
    }

    // Text width is reduced by the clear area so no line runs under the "x".
    if (! shownLines.empty())
        paintLines (g, {dropArea.getX() + 10, dropArea.getY(), std::max (0, textWidth - clearAreaWidth), dropArea.getHeight()});
    // A name with a warning below it takes two lines.
    else if (revealedName.containsChar ('\n'))
        g.drawFittedText (revealedName, dropArea.getX() + 10, dropArea.getY(), std::max (0, textWidth - clearAreaWidth),
                          dropArea.getHeight(), juce::Justification::centredLeft, 2);
    else
        g.drawText (revealedName, dropArea.getX() + 10, dropArea.getY(), std::max (0, textWidth - clearAreaWidth),
                    dropArea.getHeight(), juce::Justification::centredLeft, true);

    g.setFont (interfaceFont (16.0f));
    g.drawText ("x", dropArea.getX(), dropArea.getY(), std::max (0, dropArea.getWidth() - 14), dropArea.getHeight(),
                juce::Justification::centredRight, false);
}

void DecodePanel::paintLines (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto font = interfaceFont (lineTextHeight);
    g.setFont (font);

    // File names in one column, the names they reveal in the next, an arrow between: the
    // column is as wide as the longest file name, but never more than a third of the box.
    auto fileColumn = 0;

    for (const auto& line : shownLines)
        fileColumn = std::max (fileColumn, (int) std::ceil (juce::GlyphArrangement::getStringWidth (font, line.file)));

    // The file column is as wide as the widest file name, capped at a third of the area.
    fileColumn = std::min (fileColumn, area.getWidth() / 3);

    // At least one line always counts as fitting, even in a very short box.
    const auto fitting = std::max (1, (area.getHeight() - 2 * boxPadding) / lineHeight);
    const auto total = (int) shownLines.size();
    // When the lines do not all fit, the last slot goes to the "and N more" line: 10 lines with
    // room for 6 draws 5 and says "and 5 more".
    const auto drawn = total > fitting ? fitting - 1 : total;
    // The drawn block is centred vertically, with at least the box padding above it.
    auto y = area.getY() + std::max (boxPadding, (area.getHeight() - std::min (total, fitting) * lineHeight) / 2);

    for (int i = 0; i < drawn; ++i, y += lineHeight)
    {
        const auto& line = shownLines[(size_t) i];

        // A line without a file is drawn in the revealed-name column, with no arrow, so it sits
        // under the name it belongs to.
        if (line.file.isEmpty())
        {
            g.drawText (line.text, area.getX() + fileColumn + arrowWidth, y, std::max (0, area.getWidth() - fileColumn - arrowWidth),
                        lineHeight, juce::Justification::centredLeft, true);
            continue;
        }

        g.drawText (line.file, area.getX(), y, fileColumn, lineHeight, juce::Justification::centredLeft, true);

        juce::Path arrow;
        const auto arrowY = (float) y + (float) lineHeight * 0.5f;
        const auto arrowX = (float) (area.getX() + fileColumn);
        // The arrow runs from 6 px past the file column to 8 px before the revealed-name column.
        arrow.addArrow ({arrowX + 6.0f, arrowY, arrowX + (float) arrowWidth - 8.0f, arrowY}, 1.5f, 8.0f, 7.0f);
        g.fillPath (arrow);

        g.drawText (line.text, area.getX() + fileColumn + arrowWidth, y, std::max (0, area.getWidth() - fileColumn - arrowWidth),
                    lineHeight, juce::Justification::centredLeft, true);
    }

    if (drawn < total)
        g.drawText ("and " + juce::String (total - drawn) + " more: reveal fewer files at a time to see them all", area.getX(), y,
                    area.getWidth(), lineHeight, juce::Justification::centredLeft, true);
}

void DecodePanel::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();

    // While a result shows, a click only matters in the clear area; anywhere else in the box it
    // opens no chooser.
    if (revealedName.isNotEmpty())
    {
        if (clearArea.contains (position))
            show ({}, false);

        return;
    }

    if (dropArea.contains (position))
    {
        // A chooser that cannot open leaves the box as it was.
        [[maybe_unused]] const auto opened = runWithoutThrowing ([this]
                                                                 { chooseFile(); });
    }
}

void DecodePanel::visibilityChanged()
{
    // Every opening starts with an empty box.
    if (! isVisible())
    {
        // Hiding also drops the answer key, so sealed files need it chosen again after reopening.
        answerKey.reset();
        show ({}, false);
    }
}

bool DecodePanel::isInterestedInFileDrag (const juce::StringArray&)
{
    // Drops are accepted only while the box is empty; filesDropped checks the same thing again.
    return revealedName.isEmpty();
}

void DecodePanel::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.isEmpty() || revealedName.isNotEmpty())
        return;

    juce::Array<juce::File> dropped;

    for (const auto& path : files)
        dropped.add (juce::File (path));

    reveal (dropped);
}

void DecodePanel::chooseFile()
{
    chooseFiles ("Select exported files", juce::File(), "*.wav", true, [] (DecodePanel& panel, const juce::Array<juce::File>& files)
                 { panel.reveal (files); });
}

void DecodePanel::chooseFiles (const juce::String& title, const juce::File& start, const juce::String& patterns, bool several,
                               std::function<void (DecodePanel&, const juce::Array<juce::File>&)> onChosen)
{
    // The chooser is kept as a member so it stays alive while its asynchronous dialog is open.
    chooser = std::make_unique<juce::FileChooser> (title, start, patterns, true);

    auto chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    if (several)
        chooserFlags |= juce::FileBrowserComponent::canSelectMultipleItems;

    // The SafePointer lets the callback notice that the panel was deleted while the dialog was
    // open; paths that are empty are left out, and nothing happens when none remain.
    juce::Component::SafePointer<DecodePanel> panel (this);
    chooser->launchAsync (chooserFlags, [panel, onChosen = std::move (onChosen)] (const juce::FileChooser& finished)
                          {
                              juce::Array<juce::File> chosen;

                              for (const auto& file : finished.getResults())
                                  if (file.getFullPathName().isNotEmpty())
                                      chosen.add (file);

                              if (panel == nullptr || chosen.isEmpty())
                                  return;

                              onChosen (*panel, chosen); });
}

void DecodePanel::reveal (const juce::Array<juce::File>& files)
{
    // Any job still running is dropped first, so a result from an earlier read cannot land in the
    // new entries.
    revealJob.reset();
    stopTimer();
    entries.clear();

    for (const auto& file : files)
        entries.push_back ({file, {}});

    readFrom (0);
}

void DecodePanel::readFrom (size_t index)
{
    // readingIndex is the member that the timer and showEntries read: the loop marks each file
    // whose job cannot be made or started as unreadable and stops at the first job that starts;
    // when it ends at entries.size(), every file has been read.
    for (readingIndex = index; readingIndex < entries.size(); ++readingIndex)
    {
        const auto& file = entries[readingIndex].file;
        std::unique_ptr<RevealJob> job;
        // A job whose construction or start throws is treated like one whose start returns false:
        // the file is marked unreadable.
        const auto started = runWithoutThrowing ([this, &file, &job]
                                                 {
                                                     job = std::make_unique<RevealJob> (processor, file, answerKey);

                                                     if (! job->start())
                                                         job.reset(); });

        if (started && job != nullptr)
        {
            revealJob = std::move (job);
            startTimer (revealPollMilliseconds);
            break;
        }

        entries[readingIndex].result.text = unreadableFile;
    }

    showEntries();
}

void DecodePanel::showEntries()
{
    std::vector<Line> lines;
    auto offerAnswerKey = false;

    // Only the entries before readingIndex have results; the one at readingIndex gets the
    // "Reading" line instead.
    for (size_t i = 0; i < std::min (readingIndex, entries.size()); ++i)
    {
        const auto& result = entries[i].result;
        // A result with no text shows the no-stored-name message rather than an empty line.
        lines.push_back ({entries[i].file.getFileName(), result.text.isNotEmpty() ? result.text : RevealText::noStoredName});

        if (result.warning.isNotEmpty())
            lines.push_back ({{}, result.warning});

        // The answer-key button is offered when any file read so far is sealed and still
        // unrevealed.
        offerAnswerKey = offerAnswerKey || (result.sealed && ! result.revealed);
    }

    if (readingIndex < entries.size())
        lines.push_back ({{}, "Reading " + entries[readingIndex].file.getFileName() + "..."});

    // The joined text becomes revealedName; it is never empty while reading, so the box refuses
    // new drops until it is cleared.
    juce::StringArray text;

    for (const auto& line : lines)
        text.add (lineText (line));

    // A lone line while reading says so in full; it names no file yet.
    if (lines.size() == 1 && lines.front().file.isEmpty())
        lines.clear();

    shownLines = std::move (lines);
    show (text.joinIntoString ("\n"), offerAnswerKey);
    // The box height depends on the number of shown lines, so the layout is redone each time.
    resized();
}

void DecodePanel::timerCallback()
{
    // A timer that fires with no job has nothing to poll and stops.
    if (revealJob == nullptr)
    {
        stopTimer();
        return;
    }

    if (! revealJob->isFinished())
        return;

    // readingIndex still points at the entry whose job just finished.
    entries[readingIndex].result = revealJob->getResult();
    revealJob.reset();
    stopTimer();
    readFrom (readingIndex + 1);
}

void DecodePanel::chooseAnswerKey()
{
    chooseFiles ("Open the answer key", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.txt", false,
                 [] (DecodePanel& panel, const juce::Array<juce::File>& files)
                 { panel.useAnswerKey (files.getFirst()); });
}

void DecodePanel::useAnswerKey (const juce::File& keyFile)
{
    std::optional<AnswerKey> loaded;
    const auto read = runWithoutThrowing ([&keyFile, &loaded]
                                          { loaded = AnswerKey::load (keyFile); });

    // A key that throws or fails to load shows the unreadable-key message and keeps the button
    // visible so another key can be chosen; any earlier key stays in use.
    if (! read || ! loaded)
    {
        shownLines.clear();
        show (RevealText::unreadableKey, true);
        resized();
        return;
    }

    // With the new key every listed file is read again from the first one.
    answerKey = std::move (loaded);
    juce::Array<juce::File> files;

    for (const auto& entry : entries)
        files.add (entry.file);

    if (! files.isEmpty())
        reveal (files);
}

void DecodePanel::show (const juce::String& text, bool offerAnswerKey)
{
    revealedName = text;

    // Empty text resets everything: the running job, the timer, the entries and the reading
    // position.
    if (text.isEmpty())
    {
        revealJob.reset();
        stopTimer();
        entries.clear();
        readingIndex = 0;

        if (! shownLines.empty())
        {
            shownLines.clear();
            resized();
        }
    }

    // The button's visibility follows each call, so any text shown without the offer hides it.
    answerKeyButton.setVisible (offerAnswerKey);
    repaint();
}
