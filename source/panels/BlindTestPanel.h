#pragma once

#include "panels/BlindTestAnswerRow.h"
#include "panels/BlindTestResultsView.h"
#include "panels/BlindTestSubject.h"
#include "panels/MatchWarning.h"
#include "look/SimpleButton.h"

#include <functional>
#include <memory>
#include <vector>

/** The blind test: a start page that explains the two kinds of test, a strip under the track
    rows for answering while listening, and a results page with the p-value and the log.

    The window places it: the start and results pages cover the window, the strip sits below
    the rows so that the rows, the transport and the playhead stay usable. What is compared,
    and where the test is kept, is the subject's (the instrument's tracks, an Insert group's
    rows); the panel asks it for a fresh shuffle at every round. */
class BlindTestPanel : public juce::Component
{
public:
    enum class Page
    {
        start,
        answering,
        results
    };

    explicit BlindTestPanel (BlindTestSubject& subjectToUse);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows the start page; any earlier test is gone. */
    void open();

    /** Shows the test that the subject holds, running or finished, as the last window
        showed it; false when there is none. */
    bool showHeldTest();

    /** Starts a test of a kind with the subject's tracks: the first round is shuffled at once.
        Refused with fewer than two tracks; the reason, when there is one, shows on the page. */
    bool start (BlindTestKind kind);

    /** What the start page's buttons do: starts the test, but first warns when the tracks
        differ in loudness without a match, offering to match them before it starts. */
    void requestStart (BlindTestKind kind);

    /** Records the current round, which must be complete, and shuffles the next. */
    void nextRound();

    /** Ends the test: keeps a complete current round, drops an unfinished one, shows results. */
    void finish();

    /** Throws the test away and closes the panel. */
    void abandon();

    /** The answers, as the round's controls give them. */
    void rate (int letter, int rating);
    void markFavourite (int letter);
    void identify (int letter, int track);

    /** Opens the folder chooser for the log, or writes straight into saveFolderForTesting. */
    void chooseFolderAndSaveLog();

    /** Writes the log into a folder and reports the outcome on the results page. */
    bool saveLogInto (const juce::File& folder);

    /** While a round is being answered the rows must hide everything that tells tracks apart
        and must not change. */
    bool isTestRunning() const;

    /** The test the subject holds; null when none. */
    const BlindTestSession* test() const;

    /** The start and results pages cover the window; the answering strip does not. */
    bool coversWindow() const { return page != Page::answering; }

    /** The height the current page needs: the whole window's for a covering page, the
        strip's own otherwise. */
    int wantedHeight() const;

    /** Copies the current palette into the controls. */
    void refreshColours();

    BlindTestSubject& subject;

    /** The start page's words on what a round hides and what stays usable. */
    juce::String explanation;

    /** Bound by the window: the panel changed between covering the window and the strip. */
    std::function<void()> onLayoutChange;
    /** Bound by the window: hide the panel and give the window back its height. */
    std::function<void()> onClose;

    /** Shuffles the rounds. Clock-seeded; a test may seed it. */
    juce::Random random;

    /** Where the log goes without asking, for tests; the chooser is used while it is empty. */
    juce::File saveFolderForTesting;

    Page page = Page::start;

    SimpleButton closeButton{"x"};
    SimpleButton preferenceButton{"Preference"};
    SimpleButton identificationButton{"Identification"};
    SimpleButton nextRoundButton{"Next Round"};
    SimpleButton finishButton{"Finish"};
    SimpleButton abandonButton{"Abandon"};
    SimpleButton saveLogButton{"Save Log"};
    std::vector<std::unique_ptr<BlindTestAnswerRow>> answerRows;
    MatchWarning matchWarning;
    BlindTestKind pendingKind = BlindTestKind::preference;
    BlindTestResultsView resultsView;
    /** Why a test could not start, or why it ended by itself: shown on the start page, and on
        the results page until a log is saved. */
    juce::String startReport;
    juce::String saveReport;
    juce::File savedLog;
    std::unique_ptr<juce::FileChooser> chooser;

private:
    void showPage (Page newPage);
    void buildAnswerRows();
    void showAnswers();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlindTestPanel)
};
