/*
 * Draws an Insert's window: group buttons, match, measure-again, blind, shuffle and blind-test
 * buttons, one row per group member with its readings, and notes below. Almost every action ends
 * in refresh. refresh first lets the group's test end itself if members changed and shows any test
 * change made in another window. It then copies the group's rows and blind state, resizes the
 * window for the rows and the blind test panel, and repaints. Buttons that would alter a running
 * test are refused with a note instead, and a 10 Hz timer is started once the window is built.
 */
#include "insertwindow/InsertEditor.h"

#include "insertgroup/InsertGroups.h"
#include "look/Contrast.h"
#include "look/InterfaceFont.h"
#include "look/Palette.h"

namespace
{
constexpr int margin = 20;
constexpr int headerHeight = 104;
constexpr int columnsHeight = 22;
constexpr int notesHeight = 76;
// The same value the live meters report when nothing is measured, so such a level prints as a
// dash.
constexpr double unmeasurable = -120.0;

juce::String levelText (double level, const char* unit)
{
    // Example: -14.237 with "LUFS" prints as "-14.24 LUFS".
    return level > unmeasurable ? juce::String (level, 2) + " " + unit : juce::String ("-");
}

juce::String secondsText (double seconds)
{
    return juce::String (seconds, 1) + " s";
}

const juce::String insertExplanation{
    "Each round shuffles the letters and hides the names and loudness readouts of the group's rows. "
    "Switch between the rows as usual, by click or key, while you answer for every letter, then go on to the next round. "
    "Finish whenever you like: the results give exact p-values, and the log can be saved."};

// Row 0 gives A, row 3 gives D.
juce::String letterOf (int row)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + row));
}
} // namespace

InsertEditor::InsertEditor (QuenlarInsertProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , insert (processorToUse)
{
    look.applyPalette();
    setLookAndFeel (&look);
    setWantsKeyboardFocus (true);

    // Each button captures its own index g by value, so a click moves the Insert to that group and
    // refreshes to show the new group's rows.
    for (int g = 0; g < (int) groupButtons.size(); ++g)
    {
        addAndMakeVisible (groupButtons[(size_t) g]);
        groupButtons[(size_t) g].onClick = [this, g]
        {
            insert.chooseGroup (g);
            refresh();
        };
    }

    addAndMakeVisible (matchButton);
    matchButton.onClick = [this]
    {
        auto& group = insert.group();

        // Refused while a test runs so the gains stay as the test began; the reason then appears
        // among the notes.
        if (refusedDuringTest ("Match LUFS stays as the blind test began until it ends."))
            return;

        // On and off, as the instrument's match: off puts every gain back to 0 dB.
        if (group.isMatched())
        {
            group.clearGains();
            matchMessage = {};
        }
        else
        {
            // The failure text mirrors the condition matchLoudness needs: at least two members
            // with a measured loudness.
            matchMessage = group.matchLoudness()
                               ? juce::String ("Matched on what has played so far.")
                               : juce::String ("Nothing matched: at least two Inserts need a measured loudness.");
        }

        refresh();
    };

    addAndMakeVisible (measureAgainButton);
    measureAgainButton.onClick = [this]
    {
        // The match message is cleared because it described the readings as they stood before.
        insert.group().measureAgain();
        matchMessage = {};
    };

    addAndMakeVisible (blindButton);
    blindButton.onClick = [this]
    {
        if (refusedDuringTest ("Blind waits until the blind test ends."))
            return;

        juce::Random random;
        insert.group().setBlind (! insert.group().isBlind(), random);
        refresh();
    };

    addAndMakeVisible (shuffleButton);
    shuffleButton.onClick = [this]
    {
        if (refusedDuringTest ("Shuffle waits until the blind test ends: each round shuffles."))
            return;

        juce::Random random;
        auto& group = insert.group();

        // Shuffle on a sighted group turns blind on rather than reordering rows whose names are
        // still visible.
        if (! group.isBlind())
            group.setBlind (true, random);
        else
            group.shuffle (random);

        refresh();
    };

    addAndMakeVisible (blindTestButton);
    blindTestButton.onClick = [this]
    { openBlindTest(); };

    // Added hidden; it becomes visible only when a test is opened here or one held by the group is
    // shown.
    addChildComponent (blindTestPanel);
    blindTestPanel.explanation = insertExplanation;
    blindTestPanel.onLayoutChange = [this]
    { placeBlindTestPanel(); };
    blindTestPanel.onClose = [this]
    { closeBlindTest(); };

    applyColours();

    // A test another window of the group started, running or finished, shows here as it stands.
    testSubject.groupTest().checkMembers();
    // Marks the current change count and group as seen. Otherwise the first refresh would treat
    // the held test as an outside change and show it a second time.
    testSubject.takeOutsideChange();

    if (blindTestPanel.showHeldTest())
        blindTestPanel.setVisible (true);

    refresh();
    startTimerHz (10);
}

InsertEditor::~InsertEditor()
{
    // The look-and-feel is detached before the member look is destroyed with the editor.
    setLookAndFeel (nullptr);
}

int InsertEditor::heightFor (int numRows) const
{
    // An empty group still reserves one row. Example: 3 rows need 104 + 22 + 3 × rowHeight + 76.
    return headerHeight + columnsHeight + juce::jmax (1, numRows) * rowHeight + notesHeight;
}

int InsertEditor::wantedHeight() const
{
    const auto ownHeight = heightFor ((int) rows.size());

    // With the panel shown, a covering panel needs only the larger of the two heights, while a
    // strip adds its own height below.
    if (! blindTestPanel.isVisible())
        return ownHeight;

    // The answering strip goes below the rows and notes, which stay in use while answering.
    return blindTestPanel.coversWindow() ? juce::jmax (ownHeight, blindTestPanel.wantedHeight())
                                         : ownHeight + blindTestPanel.wantedHeight();
}

void InsertEditor::placeBlindTestPanel()
{
    if (! blindTestPanel.isVisible())
        return;

    // setSize leads to resized, which calls this again; the check makes that second call stop
    // here.
    if (getHeight() != wantedHeight())
        setSize (windowWidth, wantedHeight());

    const auto top = blindTestPanel.coversWindow() ? 0 : heightFor ((int) rows.size());
    blindTestPanel.setBounds (0, top, getWidth(), juce::jmax (0, getHeight() - top));
    blindTestPanel.toFront (false);
}

void InsertEditor::openBlindTest()
{
    // An open panel is left on its current page instead of being reopened.
    if (blindTestPanel.isVisible())
        return;

    blindTestPanel.refreshColours();
    blindTestPanel.open();
    blindTestPanel.setVisible (true);
    placeBlindTestPanel();
}

void InsertEditor::closeBlindTest()
{
    blindTestPanel.setVisible (false);
    refresh();
    // Focus returns to the editor so arrow and number keys switch rows again.
    grabKeyboardFocus();
}

void InsertEditor::showGroupTest()
{
    const auto& groupTest = testSubject.groupTest();
    const auto wasVisible = blindTestPanel.isVisible();

    // Three cases. If the group holds a test the panel can show, it appears with the end reason.
    // If the test ended itself while this panel was past its start page, the panel returns there
    // with the reason. If it was closed elsewhere, this panel hides.
    if (blindTestPanel.showHeldTest())
    {
        blindTestPanel.startReport = groupTest.endReason();
        blindTestPanel.setVisible (true);
    }
    else if (groupTest.endReason().isNotEmpty() && wasVisible && blindTestPanel.page != BlindTestPanel::Page::start)
    {
        // Ended by itself (the members or the rows changed) before a round was complete: the
        // reason stays on the start page.
        blindTestPanel.open();
        blindTestPanel.startReport = groupTest.endReason();
    }
    else if (wasVisible && blindTestPanel.page != BlindTestPanel::Page::start)
    {
        // Closed in another window.
        blindTestPanel.setVisible (false);
    }

    placeBlindTestPanel();
    blindTestPanel.repaint();
}

bool InsertEditor::refusedDuringTest (const juce::String& reason)
{
    // Nothing is refused while no test runs; otherwise the reason is stored as a note and shown at
    // once.
    if (! testSubject.isTestRunning())
        return false;

    testRefusal = reason;
    refresh();
    return true;
}

void InsertEditor::refresh()
{
    auto& group = insert.group();

    // A member that left or joined, or rows moved from outside, end a running test, here or
    // in whichever window looks first.
    testSubject.groupTest().checkMembers();

    // A change made in another window, or a move to another group, makes the panel catch up with
    // the group's test.
    if (testSubject.takeOutsideChange())
        showGroupTest();

    // A refusal note lasts only while the test that caused it is running.
    if (! testSubject.isTestRunning())
        testRefusal.clear();

    rows = group.rows();
    blind = group.isBlind();

    // Set without notification, so that refreshing never triggers the buttons' click handlers.
    for (int g = 0; g < (int) groupButtons.size(); ++g)
        groupButtons[(size_t) g].setToggleState (g == insert.groupNumber(), juce::dontSendNotification);

    blindButton.setToggleState (blind, juce::dontSendNotification);
    matchButton.setToggleState (group.isMatched(), juce::dontSendNotification);

    const auto height = wantedHeight();

    if (getWidth() != windowWidth || getHeight() != height)
        setSize (windowWidth, height);

    placeBlindTestPanel();
    repaint();
}

void InsertEditor::applyColours()
{
    const auto& palette = *currentPalette;
    const auto outline = palette[Palette::buttonOutline];

    // Every button shares the off, outline and text settings; only the colour shown when on
    // differs.
    const auto colour = [&] (SimpleButton& button, juce::Colour on)
    {
        button.onColour = on;
        button.offColour = palette[Palette::toggleOff];
        button.outlineColour = outline;
        button.textColour = palette[Palette::text];
        button.labelReadsOnFill = true;
        button.textHeight = 16.0f;
    };

    for (auto& button : groupButtons)
        colour (button, palette[Palette::accent]);

    colour (matchButton, palette[Palette::matchOn]);
    colour (measureAgainButton, palette[Palette::toggleOff]);
    colour (blindButton, palette[Palette::blindOn]);
    colour (shuffleButton, palette[Palette::shuffleFill]);
    colour (blindTestButton, palette[Palette::toggleOff]);
    blindTestPanel.refreshColours();
}

void InsertEditor::resized()
{
    // Group buttons start 90 px past the margin, after the 80 px "Group" label, and step 38 px: 32
    // px wide plus a 6 px gap.
    auto x = margin + 90;

    for (auto& button : groupButtons)
    {
        button.setBounds (x, 56, 32, 28);
        x += 38;
    }

    // Placed from the right edge: shuffle's 86 px ends at the margin, blind ends 8 px to its left,
    // and so on leftwards.
    matchButton.setBounds (getWidth() - margin - 430, 56, 110, 28);
    measureAgainButton.setBounds (getWidth() - margin - 312, 56, 130, 28);
    blindButton.setBounds (getWidth() - margin - 174, 56, 80, 28);
    shuffleButton.setBounds (getWidth() - margin - 86, 56, 86, 28);
    blindTestButton.setBounds (getWidth() - margin - 110, 14, 110, 28);
    placeBlindTestPanel();
}

juce::Rectangle<int> InsertEditor::rowArea (int index) const
{
    // The 4 px cut leaves a gap between rows. rowAt uses the same areas, so clicks land on the
    // rows as drawn and a click in a gap hits none.
    return {margin, headerHeight + columnsHeight + index * rowHeight, getWidth() - 2 * margin, rowHeight - 4};
}

int InsertEditor::rowAt (juce::Point<int> position) const
{
    for (int i = 0; i < (int) rows.size(); ++i)
        if (rowArea (i).contains (position))
            return i;

    return -1;
}

void InsertEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto row = rowAt (event.getPosition());

    if (row >= 0)
    {
        insert.group().selectRow (row);
        refresh();
    }
}

bool InsertEditor::keyPressed (const juce::KeyPress& key)
{
    if (rows.empty())
        return false;

    // The last playing row counts. With none playing, the arrows move from row 0: up goes to the
    // last row, down to row 1.
    int playingRow = 0;

    for (int i = 0; i < (int) rows.size(); ++i)
        if (rows[(size_t) i].playing)
            playingRow = i;

    auto row = -1;
    const auto code = key.getKeyCode();

    // Wraps around. Example: 3 rows with row 0 playing give up = (0 + 3 - 1) % 3 = 2.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
        row = (playingRow + (int) rows.size() - 1) % (int) rows.size();
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        row = (playingRow + 1) % (int) rows.size();
    else if (code >= '1' && code <= '9')
        row = code - '1';
    else if (code == '0')
        row = 9;

    // Keys 1 to 9 pick rows 0 to 8 and 0 picks row 9. A key for a row that does not exist returns
    // false, so the key stays unhandled here.
    if (row < 0 || row >= (int) rows.size())
        return false;

    insert.group().selectRow (row);
    refresh();
    return true;
}

juce::StringArray InsertEditor::notes() const
{
    juce::StringArray lines;
    const auto groupName = InsertGroups::nameOf (insert.groupNumber());

    // A negative member number means the group had no room left for this Insert.
    if (insert.memberNumber() < 0)
        lines.add ("Group " + groupName + " is full: this Insert stays silent. Choose another group.");
    else if (rows.size() < 2)
        lines.add ("Only this Insert is in group " + groupName + " in this process; a host that runs each plug-in in a process of its own cannot group them.");

    lines.add ("Loudness is measured while audio plays; a match holds for what has played so far.");

    if (matchMessage.isNotEmpty())
        lines.add (matchMessage);

    if (testRefusal.isNotEmpty())
        lines.add (testRefusal);

    return lines;
}

void InsertEditor::paintRow (juce::Graphics& g, const InsertGroup::Row& row, int index, juce::Rectangle<int> area,
                             bool isBlind) const
{
    const auto& palette = *currentPalette;

    if (row.playing)
    {
        g.setColour (palette[Palette::accent]);
        g.fillRect (area);
    }

    g.setColour (palette[Palette::outline]);
    g.drawRect (area, 1);
    g.setColour (row.playing ? labelColourOn (palette[Palette::accent]) : palette[Palette::text]);
    g.setFont (interfaceFont (18.0f));

    auto cells = area.reduced (10, 0);
    g.drawText (letterOf (index), cells.removeFromLeft (30), juce::Justification::centredLeft, false);

    // Blind rows show nothing of their own: even the time measured would tell an Insert that
    // joined later from the others.
    if (isBlind)
    {
        g.drawText ("Track " + letterOf (index), cells.removeFromLeft (250), juce::Justification::centredLeft, true);
        return;
    }

    g.drawText (row.name, cells.removeFromLeft (250), juce::Justification::centredLeft, true);
    g.drawText (levelText (row.loudness, "LUFS"), cells.removeFromLeft (120), juce::Justification::centredRight, false);
    g.drawText (levelText (row.truePeak, "dBTP"), cells.removeFromLeft (120), juce::Justification::centredRight, false);
    g.drawText (juce::String (row.gainDb, 2) + " dB", cells.removeFromLeft (90), juce::Justification::centredRight, false);
    g.drawText (secondsText (row.seconds), cells, juce::Justification::centredRight, false);
}

void InsertEditor::paint (juce::Graphics& g)
{
    const auto& palette = *currentPalette;
    g.fillAll (palette[Palette::background]);

    g.setColour (palette[Palette::titleText]);
    g.setFont (interfaceFont (30.0f));
    g.drawText ("QUENLAR INSERT", margin, 10, getWidth() - 2 * margin, 38, juce::Justification::centredLeft, false);

    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont (18.0f));
    g.drawText ("Group", margin, 56, 80, 28, juce::Justification::centredLeft, false);

    g.setColour (palette[Palette::infoText]);
    g.setFont (interfaceFont (15.0f));
    auto columns = juce::Rectangle<int> (margin, headerHeight, getWidth() - 2 * margin, columnsHeight).reduced (10, 0);
    columns.removeFromLeft (30);
    g.drawText ("Track", columns.removeFromLeft (250), juce::Justification::centredLeft, false);

    // The reading columns are left out when blind, just as paintRow leaves out each row's
    // readings.
    if (! blind)
    {
        g.drawText ("Loudness", columns.removeFromLeft (120), juce::Justification::centredRight, false);
        g.drawText ("True peak", columns.removeFromLeft (120), juce::Justification::centredRight, false);
        g.drawText ("Gain", columns.removeFromLeft (90), juce::Justification::centredRight, false);
        // Taken from the right, so it lines up with the seconds that paintRow right-justifies in
        // whatever width remains.
        g.drawText ("Measured", columns.removeFromRight (90), juce::Justification::centredRight, false);
    }

    for (int i = 0; i < (int) rows.size(); ++i)
        paintRow (g, rows[(size_t) i], i, rowArea (i), blind);

    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont (15.0f));
    // Notes start 4 px below the rows, counting at least one row as heightFor does, and each line
    // takes 22 px.
    auto y = headerHeight + columnsHeight + juce::jmax (1, (int) rows.size()) * rowHeight + 4;

    for (const auto& line : notes())
    {
        g.drawText (line, margin, y, getWidth() - 2 * margin, 22, juce::Justification::centredLeft, true);
        y += 22;
    }
}
