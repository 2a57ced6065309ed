/*
 * Runs a blind test through three pages held in page: start, answering and results. A start button
 * goes through requestStart, which may first ask through matchWarning and have the subject match
 * loudness. start then asks the subject for a session and builds one answer row per letter. Row
 * clicks go through rate, markFavourite and identify to the subject, and each accepted answer
 * redraws every row through showAnswers. nextRound and finish move the session on, and the results
 * page shows its summary and can save a log; the subject owns the session, which is read here
 * through test().
 */
#include "panels/BlindTestPanel.h"

#include "blindtest/BlindTestLog.h"
#include "blindtest/BlindTestResults.h"
#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"

#include <algorithm>

namespace
{
// Pixel layout: stripHeaderHeight is the room above the answer rows for the heading at y 8 and the
// instruction line at y 38.
constexpr int startPageHeight = 300;
constexpr int stripHeaderHeight = 68;
constexpr int answerRowHeight = 32;
constexpr int stripMargin = 16;
constexpr int resultsTop = 56;
constexpr int resultsSide = 40;

const juce::String trackExplanation{
    "Each round shuffles the letters and hides the names, loudness readouts and waveforms. "
    "Play, switch and seek as usual while you answer for every letter, then go on to the next round. "
    "Finish whenever you like: the results give exact p-values, and the log can be saved."};

// Rows fill two columns, with the left one taking the odd row: 5 letters give 3 rows per column,
// and 0 give 0.
int rowsPerColumn (int letters)
{
    return (letters + 1) / 2;
}

// Clicking a panel button leaves the keyboard focus where it was.
void keepFocusAway (juce::Button& button)
{
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
}
} // namespace

BlindTestPanel::BlindTestPanel (BlindTestSubject& subjectToUse)
    : subject (subjectToUse)
    , explanation (trackExplanation)
{
    closeButton.textHeight = 22.0f;
    closeButton.onClick = [this]
    { abandon(); };

    preferenceButton.onClick = [this]
    { requestStart (BlindTestKind::preference); };
    identificationButton.onClick = [this]
    { requestStart (BlindTestKind::identification); };
    nextRoundButton.onClick = [this]
    { nextRound(); };
    finishButton.onClick = [this]
    { finish(); };
    abandonButton.onClick = [this]
    { abandon(); };
    saveLogButton.onClick = [this]
    { chooseFolderAndSaveLog(); };

    // Every control starts hidden, and showPage alone decides which are visible. The close box
    // keeps its larger text and gets no hover highlight.
    for (auto* button : {&closeButton, &preferenceButton, &identificationButton, &nextRoundButton,
                         &finishButton, &abandonButton, &saveLogButton})
    {
        if (button != &closeButton)
        {
            button->textHeight = 20.0f;
            button->highlightOnHover = true;
        }

        keepFocusAway (*button);
        addChildComponent (*button);
    }

    addChildComponent (resultsView);
    // Neither the results view nor its children take clicks.
    resultsView.setInterceptsMouseClicks (false, false);

    addChildComponent (matchWarning);
    matchWarning.onGoOn = [this]
    {
        matchWarning.setVisible (false);
        // pendingKind was stored by requestStart before the warning was shown.
        start (pendingKind);
    };
    // Matching runs through the subject. Success clears the progress line and starts the pending
    // kind; failure leaves the reason on the start page and starts nothing.
    matchWarning.onMatchFirst = [this]
    {
        matchWarning.setVisible (false);
        startReport = juce::String (juce::CharPointer_UTF8 ("Matching loudness before the test starts\xe2\x80\xa6"));
        repaint();
        subject.matchFirst ([this]
                            {
                                startReport.clear();
                                repaint();
                                start (pendingKind);
                            },
                            [this] (const juce::String& reason)
                            {
                                startReport = "No match could be made: " + reason;
                                repaint();
                            });
    };
    matchWarning.onCancel = [this]
    { matchWarning.setVisible (false); };
    setInterceptsMouseClicks (true, true);
    showPage (Page::start);
    refreshColours();
}

//==============================================================================
bool BlindTestPanel::isTestRunning() const
{
    return subject.isTestRunning();
}

const BlindTestSession* BlindTestPanel::test() const
{
    return subject.test();
}

// Discards any pending match and any held session, running or finished, and clears every report
// before showing the start page.
void BlindTestPanel::open()
{
    subject.cancelMatchFirst();
    matchWarning.setVisible (false);
    subject.abandonTest();
    answerRows.clear();
    startReport.clear();
    saveReport.clear();
    savedLog = juce::File();
    showPage (Page::start);
}

// Returns false with nothing changed when the subject holds no session. Otherwise it rebuilds the
// rows and shows the answering page while the session runs, or a fresh summary once it has
// finished.
bool BlindTestPanel::showHeldTest()
{
    if (test() == nullptr)
        return false;

    startReport.clear();
    saveReport.clear();
    savedLog = juce::File();
    buildAnswerRows();

    if (subject.isTestRunning())
    {
        showPage (Page::answering);
        showAnswers();
    }
    else
    {
        resultsView.results = summariseBlindTest (*test());
        showPage (Page::results);
    }

    return true;
}

// Success is judged by whether a session runs afterwards, not by the report; a failed start shows
// any non-empty report on the start page and returns false.
bool BlindTestPanel::start (BlindTestKind kind)
{
    if (subject.isTestRunning())
        return false;

    const auto report = subject.startTest (kind, random);

    if (! subject.isTestRunning())
    {
        if (report.isNotEmpty())
        {
            startReport = report;
            repaint();
        }

        return false;
    }

    buildAnswerRows();
    showPage (Page::answering);
    showAnswers();
    return true;
}

// Ignored while a loudness match is under way. With no warning the test starts at once; otherwise
// the kind waits in pendingKind while matchWarning covers the panel and takes the focus.
void BlindTestPanel::requestStart (BlindTestKind kind)
{
    if (subject.isMatchingFirst())
        return;

    const auto warning = subject.loudnessWarning();

    if (warning.isEmpty())
    {
        start (kind);
        return;
    }

    pendingKind = kind;
    // An earlier failure message is dropped so it does not outlive the new question.
    startReport.clear();
    matchWarning.setBounds (getLocalBounds());
    matchWarning.ask (warning, "Start Unmatched");
    matchWarning.grabKeyboardFocus();
}

void BlindTestPanel::buildAnswerRows()
{
    // Old rows go first, so a call with no session leaves none.
    answerRows.clear();

    if (test() == nullptr)
        return;

    const auto kind = test()->getKind();
    const auto& letters = test()->getLetters();

    for (int letter = 0; letter < letters.size(); ++letter)
    {
        auto row = std::make_unique<BlindTestAnswerRow> (kind, letter, letters[letter], test()->getTrackNames());
        row->onRate = [this] (int l, int rating)
        { rate (l, rating); };
        row->onFavourite = [this] (int l)
        { markFavourite (l); };
        row->onIdentify = [this] (int l, int track)
        { identify (l, track); };
        row->refreshColours();
        // Added hidden; showPage makes the rows visible on the answering page.
        addChildComponent (*row);
        answerRows.push_back (std::move (row));
    }
}

void BlindTestPanel::nextRound()
{
    // Nothing happens unless the subject accepts the current round as done; if no further round
    // can begin, the test finishes and the results page shows.
    if (! subject.completeRound())
        return;

    if (! subject.beginRound (random))
    {
        finish();
        return;
    }

    showAnswers();
}

void BlindTestPanel::finish()
{
    // Acts only from the answering page and only when the subject agrees to finish; then the
    // results are summarised.
    if (page != Page::answering || ! subject.finishTest())
        return;

    resultsView.results = summariseBlindTest (*test());
    showPage (Page::results);
}

void BlindTestPanel::abandon()
{
    subject.cancelMatchFirst();
    matchWarning.setVisible (false);
    subject.abandonTest();
    answerRows.clear();
    showPage (Page::start);

    // onClose runs after the page is back at start, so a reopened panel begins there.
    if (onClose)
        onClose();
}

//==============================================================================
void BlindTestPanel::rate (int letter, int rating)
{
    // Rows are redrawn only when the subject accepts the answer.
    if (subject.rate (letter, rating))
        showAnswers();
}

void BlindTestPanel::markFavourite (int letter)
{
    if (subject.markFavourite (letter))
        showAnswers();
}

void BlindTestPanel::identify (int letter, int track)
{
    if (subject.identify (letter, track))
        showAnswers();
}

void BlindTestPanel::showAnswers()
{
    const auto* session = test();

    if (session == nullptr || session->getCurrentRound() == nullptr)
        return;

    // Every row shows the same current round, and the two buttons follow that round's state.
    for (auto& row : answerRows)
        row->show (*session->getCurrentRound());

    nextRoundButton.setEnabled (session->isCurrentRoundComplete());
    finishButton.setEnabled (session->canFinish());
    repaint();
}

//==============================================================================
void BlindTestPanel::chooseFolderAndSaveLog()
{
    // A set saveFolderForTesting saves straight into that folder, with no chooser.
    if (saveFolderForTesting != juce::File())
    {
        saveLogInto (saveFolderForTesting);
        return;
    }

    // The chooser is a member so that it lives until its asynchronous callback has run; the
    // SafePointer drops the result if the panel is gone by then.
    chooser = std::make_unique<juce::FileChooser> ("Choose a folder for the blind test log", juce::File(), juce::String(), true);

    juce::Component::SafePointer<BlindTestPanel> panel (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [panel] (const juce::FileChooser& finished)
                          {
                              // A cancelled chooser gives no folder and changes nothing.
                              if (panel != nullptr && finished.getResult() != juce::File())
                                  panel->saveLogInto (finished.getResult());
                          });
}

bool BlindTestPanel::saveLogInto (const juce::File& folder)
{
    // Saving works only on the results page with a held session.
    if (test() == nullptr || page != Page::results)
        return false;

    const auto described = subject.settingForLog();
    const auto log = BlindTestLog::compose (described, *test(), resultsView.results);
    savedLog = BlindTestLog::save (log, folder, described.started);

    // Success means the returned file exists, and that one check sets both the report and the
    // return value.
    saveReport = savedLog.existsAsFile() ? "Log saved as " + savedLog.getFullPathName()
                                         : "The log could not be written into " + folder.getFullPathName() + ".";
    repaint();
    return savedLog.existsAsFile();
}

//==============================================================================
void BlindTestPanel::showPage (Page newPage)
{
    page = newPage;

    // While answering, the close box is hidden and abandon takes its place.
    closeButton.setVisible (page != Page::answering);
    preferenceButton.setVisible (page == Page::start);
    identificationButton.setVisible (page == Page::start);
    nextRoundButton.setVisible (page == Page::answering);
    finishButton.setVisible (page == Page::answering);
    abandonButton.setVisible (page == Page::answering);
    saveLogButton.setVisible (page == Page::results);
    resultsView.setVisible (page == Page::results);

    for (auto& row : answerRows)
        row->setVisible (page == Page::answering);

    // Every page wants a height of its own, and the strip a place of its own.
    if (onLayoutChange)
        onLayoutChange();

    // onLayoutChange may resize the panel, but resized still runs here, because bounds that did
    // not change would not lay out rows built since the last layout.
    resized();
    repaint();
}

int BlindTestPanel::wantedHeight() const
{
    switch (page)
    {
        case Page::answering:
            // Five letters give 68 + 3 * 32 + 10 = 174 px.
            return stripHeaderHeight + rowsPerColumn ((int) answerRows.size()) * answerRowHeight + 10;

        case Page::results:
            // The view, a 10 px gap, the 29 px save button, and 60 px for the report, which sits 8
            // px below the button and is 44 tall.
            return resultsTop + BlindTestResultsView::heightFor (resultsView.results.tracks) + 10 + 29 + 60;

        case Page::start:
            break;
    }

    return startPageHeight;
}

void BlindTestPanel::resized()
{
    const auto width = getWidth();

    closeButton.setBounds (width - 38, 10, 28, 28);
    // Two 160 px buttons 20 apart, centred: at width 600 they start at 130 and 310.
    preferenceButton.setBounds (width / 2 - 170, 200, 160, 29);
    identificationButton.setBounds (width / 2 + 10, 200, 160, 29);

    // The strip's buttons line up right to left from abandon, 8 px apart.
    abandonButton.setBounds (width - stripMargin - 90, 8, 90, 26);
    finishButton.setBounds (abandonButton.getX() - 8 - 80, 8, 80, 26);
    nextRoundButton.setBounds (finishButton.getX() - 8 - 120, 8, 120, 26);

    // At least 1, so the division below is never by zero. Five rows give 3 per column: row 3 goes
    // to the top place of column 1, which at width 600 is x 300, y 68.
    const auto perColumn = std::max (1, rowsPerColumn ((int) answerRows.size()));
    const auto columnWidth = (width - 2 * stripMargin) / 2;

    for (int i = 0; i < (int) answerRows.size(); ++i)
        answerRows[(size_t) i]->setBounds (stripMargin + (i / perColumn) * columnWidth,
                                           stripHeaderHeight + (i % perColumn) * answerRowHeight,
                                           columnWidth - 8, answerRowHeight);

    const auto viewHeight = BlindTestResultsView::heightFor (resultsView.results.tracks);
    resultsView.setBounds (resultsSide, resultsTop, std::max (0, width - 2 * resultsSide), viewHeight);
    matchWarning.setBounds (getLocalBounds());
    saveLogButton.setBounds (width / 2 - 70, resultsTop + viewHeight + 10, 140, 29);
}

void BlindTestPanel::paint (juce::Graphics& g)
{
    const auto& palette = *currentPalette;
    const auto width = getWidth();
    const auto height = getHeight();
    const auto text = palette[Palette::text];

    if (page == Page::start)
    {
        paintPanelBackdrop (g, width, height, "Blind Test");
        g.setColour (text.withAlpha ((juce::uint8) 217));
        g.setFont (interfaceFont (20.0f));
        // The explanation's top is 64, moved up on a panel shorter than 76 px so that it stays 12
        // px above the bottom.
        g.drawFittedText (explanation, juce::Rectangle<int> (40, std::min (64, height - 12), std::max (0, width - 80), 120),
                          juce::Justification::centredTop, 5);
        g.setFont (interfaceFont (16.0f));
        // Each caption is 40 px wider than its button and shifted 20 px left, so it sits centred
        // 34 px below the button.
        g.drawText ("Rate 1 to 5, mark a favourite", preferenceButton.getBounds().translated (-20, 34).withWidth (200),
                    juce::Justification::centredTop, false);
        g.drawText ("Name the track behind each letter", identificationButton.getBounds().translated (-20, 34).withWidth (200),
                    juce::Justification::centredTop, false);

        if (startReport.isNotEmpty())
            g.drawFittedText (startReport, juce::Rectangle<int> (40, 262, std::max (0, width - 80), 32),
                              juce::Justification::centredTop, 2);

        return;
    }

    if (page == Page::results)
    {
        paintPanelBackdrop (g, width, height, "Blind Test Results");

        // What saving the log said; before that, why the test ended by itself, if it did.
        const auto report = saveReport.isNotEmpty() ? saveReport : startReport;

        if (report.isNotEmpty())
        {
            g.setColour (text);
            g.setFont (interfaceFont (16.0f));
            g.drawFittedText (report, juce::Rectangle<int> (resultsSide, saveLogButton.getBottom() + 8, std::max (0, width - 2 * resultsSide), 44),
                              juce::Justification::centredTop, 2);
        }

        return;
    }

    // The strip under the rows: no backdrop, so that the rows above stay in plain sight.
    g.fillAll (palette[Palette::background]);
    // A one-pixel line in the outline colour marks the strip's top edge.
    g.setColour (palette[Palette::outline]);
    g.fillRect (0, 0, width, 1);

    const auto* session = test();

    if (session == nullptr)
        return;

    const auto roundNumber = (int) session->getRounds().size() + 1;
    const auto kindName = session->getKind() == BlindTestKind::preference ? juce::String ("Preference") : juce::String ("Identification");

    g.setColour (text);
    g.setFont (interfaceFont (20.0f));
    // The heading stops 8 px short of the round buttons and is cut with an ellipsis when it is
    // longer.
    g.drawText ("Blind test: " + kindName + ", round " + juce::String (roundNumber), stripMargin, 8,
                std::max (0, nextRoundButton.getX() - stripMargin - 8), 26, juce::Justification::centredLeft, true);

    g.setColour (text.withAlpha ((juce::uint8) 190));
    g.setFont (interfaceFont (16.0f));
    g.drawText (session->getKind() == BlindTestKind::preference
                    ? "Rate every letter from 1 to 5 and mark one favourite."
                    : "Choose the original track of every letter; each track once.",
                stripMargin, 38, std::max (0, width - 2 * stripMargin), 22, juce::Justification::centredLeft, true);
}

void BlindTestPanel::refreshColours()
{
    // Call after a palette change: the close box gets text-only colours, the other buttons action
    // colours, and every row is recoloured.
    applyPanelCloseButtonColours (closeButton);

    for (auto* button : {&preferenceButton, &identificationButton, &nextRoundButton, &finishButton,
                         &abandonButton, &saveLogButton})
        applyPanelActionButtonColours (*button);

    for (auto& row : answerRows)
        row->refreshColours();

    repaint();
}
