#pragma once

#include "alignment/TrackAligner.h"
#include "blindstate/MatchFirst.h"
#include "panels/BlindTestPanel.h"
#include "panels/ExportPanel.h"
#include "panels/MatchWarning.h"
#include "panels/TrackBlindTest.h"
#include "editor/InfoOverlay.h"
#include "editor/LaneComponent.h"
#include "editor/MainMenu.h"
#include "editor/PlayheadOverlay.h"
#include "editor/RefreshPace.h"
#include "look/QnlLook.h"
#include "look/QnlTextButton.h"
#include "editor/ResetConfirmation.h"
#include "look/SimpleButton.h"
#include "editor/StatusOverlay.h"
#include "editor/ShownState.h"
#include "look/Palette.h"
#include "editor/TimelineStrip.h"
#include "engine/QuenlarAudioProcessor.h"
#include "panels/DecodePanel.h"
#include "panels/UpdatePanel.h"

#include <memory>
#include <vector>

/** The plug-in window. It polls the processor on a 33 ms timer and changes it only through
    its operations; everything that must outlive the window lives in the processor.

    Its operations live in several source files by concern: construction, layout, painting
    and controls (QuenlarAudioProcessorEditor.cpp), the rows and their files
    (EditorLanes.cpp), what each control does (EditorControls.cpp), the playhead's bindings
    (EditorPlayhead.cpp), the refresh tick and the keyboard (EditorRefresh.cpp) and the main
    menu (MainMenu.cpp). */
class QuenlarAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer,
                                    public juce::KeyListener
{
public:
    explicit QuenlarAudioProcessorEditor (QuenlarAudioProcessor& processorToUse);
    ~QuenlarAudioProcessorEditor() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One refresh tick: copies the processor's state into the window. */
    void timerCallback() override;

    /** One refresh of the window from the processor's state; may throw (out of memory). */
    void refreshOnTick();
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    // Keyboard focus (EditorKeyboardFocus.cpp)
    /** Clicking a control hands the keys to the window. */
    void keepKeyboardFocusOffControls();
    /** Gives the keys back to the window after the menu or a panel closed (or to the Reset
        question while it is open), unless a field or a panel inside the window holds them. */
    void takeBackKeyboardFocus();

    //==============================================================================
    // Rows
    void addLane (int row);
    void rebuildLanes (int count);
    int preferredHeight() const;
    int preferredWidth() const;
    void growToFitLanes();

    /** Sets the window to the size its rows want at its zoom, and keeps it on its screen. */
    void sizeToRows();

    /** Sets the window's size and, where the window is ours to place (not a host's), moves it
        back onto its screen when the new size runs off it. */
    void resizeOnScreen (int width, int height);

    /** The window's size at zoom 1 for its rows. */
    juce::Point<float> sizeAtZoomOne() const;

    /** The user area (without task bars) of the screen the window is on. */
    juce::Rectangle<int> screenUserArea() const;

    /** The zoom the window shows: the chosen one, or less where the window at that zoom would
        not fit its screen. */
    float windowZoom() const;

    /** The largest of the offered zooms, or the largest zoom below it that fits the screen. */
    float largestFittingZoom() const;
    void setTrackCount (int count);
    int slotForRow (int row) const;

    /** The handlers the lanes report to: one file for a row, several files for the empty rows
        (adding rows up to ten), the remove mark and a press on a loaded row. */
    void loadFileIntoRow (int row, const juce::File& file);
    void loadFilesIntoEmptyRows (const juce::Array<juce::File>& files);
    void removeTrackOfRow (int row);
    void selectRow (int row);

    /** A restored session's missing files (EditorSessionFiles.cpp): a file located for a
        row's missing one loads in its place, and the other rows whose missing files are in
        the located file's folder offer to be relinked from there, all at once. */
    void locateMissingFile (int row, const juce::File& file);
    void relinkFromOfferedFolder();

    /** Rebuilds the rows when the processor restored a session since the last tick, so that
        every row of the restored session shows, and keeps the processor's row count current
        for a project saved while the window is open. */
    void followRestoredRows();

    /** The slot of the loaded row nearest to a row, looking down first; -1 when none. */
    int nearestLoadedSlot (int row) const;

    /** While nothing is selected: the track to select now, or -1 to wait. Files loaded into
        several rows at once select the first of those rows, as if they loaded one by one. */
    int slotToSelectFirst();

    // Controls
    void addTrackClicked();
    void matchClicked();
    void blindClicked();
    /** Blind mode on (shuffled, waveforms hidden) or off, as Blind/Shuffle switches it. */
    void switchBlindMode (bool on);
    /** The line that says what waveforms shown in blind mode may give away; empty when they
        are not shown. */
    juce::String waveformWarning() const;
    void shuffleClicked();

    /** The output loudness the window shows while a match is applied. */
    double displayedLevel() const;
    void openTextField (juce::TextEditor& field, juce::Rectangle<int> bounds, const juce::String& text);
    void commitLevel();
    /** Where the level is typed: its area less the part the "LUFS" label takes. */
    juce::Rectangle<int> levelFieldBounds() const;
    /** The output level's help text, with the range it takes. */
    juce::String outputLevelHelp() const;
    void commitTrackCount();
    void hideTextField (juce::TextEditor& field);
    /** Whether a field's lost focus went to another part of this window, rather than away
        from the window as a whole. */
    bool focusMovedWithinWindow (const juce::TextEditor& field) const;

    // The playhead's and the timeline strip's bindings (EditorPlayhead.cpp)
    void bindPlayhead();
    void bindTimelineStrip();
    int playheadX() const;
    int playheadTopY() const;
    int playheadBottomY() const;
    void seekTo (int x);

    /** The window x of a timeline position, clamped to the rows' track area. */
    int timelineX (int64_t samples) const;
    /** The timeline position under a window x, clamped to the timeline. */
    int64_t timelineSamplesAt (int x) const;
    /** The loop's edges in window coordinates; empty for none. */
    juce::Range<int> loopRangeX() const;
    /** The x of the start marker, or -1 while no track is loaded. */
    int startMarkerX() const;
    void markLoop (int fromX, int toX);
    /** Where Play started before the latest press on the timeline strip; -1 before any. */
    int64_t startBeforePress = -1;
    /** A press on the playhead line that did not move: it goes to the row under it. */
    void clickThroughPlayhead (const juce::MouseEvent& event);

    // Parts of the refresh tick
    void refreshLanes();
    void refreshButtons();
    void refreshStatusBox();
    void refreshInfoView();

    /** Whether anything the window shows is moving, counting down or pointed at, so that
        the refresh keeps its full rate. */
    bool isRefreshLive() const;
    /** Sets the refresh's rate after a tick, or at once when input woke it. */
    void paceRefresh (int intervalMs);

    /** The help text for a point on the screen over a component: a row's own text, or the
        "info" property of the component or its nearest ancestor that has one. */
    juce::String helpTextAt (juce::Component* component, juce::Point<int> screenPosition) const;

    /** Takes the help text down and starts its wait afresh (after a dialog, for one). */
    void clearHelpText();

    // Colours and panels
    void applyColours();
    void showUpdatePanel();

    // The main menu
    void showMainMenu();
    void handleMainMenuResult (int itemId);
    /** Reset from the menu: asks first while any track is loaded. */
    void requestReset();
    void resetEverything();
    void setWindowZoom (float factor);

    // Track alignment and offsets (EditorAlignment.cpp)
    /** The menu's "Align Tracks": aligns every loaded track to the top row's in the
        background; not while names are hidden. */
    void alignTracks();
    /** Moves a row's track by 1 ms (or one sample when fine) earlier or later. */
    void nudgeOffsetOfRow (int row, int direction, bool fine);
    void resetOffsetOfRow (int row);
    /** Applies a finished alignment and keeps its status line up for a while. */
    void refreshAlignment();

    // The blind test (EditorBlindTest.cpp)
    void openBlindTest();
    void closeBlindTest();
    /** Sizes the window for the panel's page and places the panel: over the whole window, or
        as a strip below the rows. */
    void fitBlindTestPanel();
    /** Shuffles the rows as Shuffle does and tells the panel the letters and slots of the
        occupied rows. */
    BlindState::TestRows shuffleRowsForBlindTest (juce::Random& random);

    /** What a running blind test does not allow, each with the reason the status box gives. */
    enum class TestGuarded
    {
        exportFiles,
        reveal,
        blindShuffle,
        shuffle,
        loadTracks,
        removeTracks,
        alignTracks,
        moveOffsets,
        matchLoudness
    };

    /** While a blind test runs: shows why the action must wait in the status box and returns
        true (the caller does nothing). Otherwise false. */
    bool refusedDuringBlindTest (TestGuarded action);

    /** A line for the status box that it shows for a while, letting clicks through. */
    void showRefusal (const juce::String& reason);

    /** A canvas length in pixels at the current width: the integer part of
        length * width / 1478, in single precision. */
    int scaled (float canvasUnits) const;

    //==============================================================================
    QuenlarAudioProcessor& processor;

    /** The folder a missing file was last located in; its namesakes are offered for relinking. */
    juce::File relinkFolder;

    /** The slots of files loaded together while nothing was selected, top row first. */
    std::vector<int> slotsAwaitingSelection;
    int seenSessionRestores = 0;
    QnlLook look;
    QnlTextButton titleButton{"QUENLAR"};
    SimpleButton addTrackButton{"+"};
    SimpleButton matchButton{"Match LUFS"};
    SimpleButton playButton{"Play"};
    SimpleButton stopButton{"Stop"};
    SimpleButton previousButton{"Previous Track"};
    SimpleButton nextButton{"Next Track"};
    SimpleButton blindButton{"Blind/Shuffle"};
    SimpleButton shuffleButton{"Shuffle"};
    juce::TextEditor levelField;
    juce::TextEditor trackCountField;
    StatusOverlay statusOverlay;
    ExportPanel exportPanel;
    DecodePanel decodePanel;
    UpdatePanel updatePanel;
    /** The blind test of the loaded tracks, which the panel shows. */
    TrackBlindTest trackBlindTest{processor};
    BlindTestPanel blindTestPanel;
    int heightBeforeBlindTest = 0;
    bool updateNoticeShown = false;
    ResetConfirmation resetConfirmation;
    /** Asks before going blind with tracks that differ in loudness unmatched. */
    MatchWarning blindWarning;
    TimelineStrip timelineStrip;
    PlayheadOverlay playheadOverlay;
    InfoOverlay infoOverlay;
    std::vector<std::unique_ptr<LaneComponent>> lanes;
    juce::Rectangle<int> addTrackTextArea;
    int waveformX = 0;
    int waveformWidth = 0;
    juce::Rectangle<int> levelArea;

    /** What the window paints itself (labels, the level, the add-track text) as last shown;
        the refresh repaints the window only when it changes. */
    ShownState<bool, bool, double, bool, bool, const Palette*, juce::String> shownFace;
    bool levelDragging = false;
    int levelDragStartY = 0;
    double levelDragStartValue = 0.0;
    bool levelDragMoved = false;
    int statusHoldTicks = 0;
    TrackAligner aligner{processor};
    /** Goes blind once the match the warning asked for sounds. */
    MatchFirst matchBeforeBlind{processor};
    int alignmentHoldTicks = 0;

    /** Ticks an alignment's outcome stays up: long enough to read a list of letters. */
    static constexpr int alignmentHoldAfterJob = 60;

    /** Ticks the status box stays up after a job ends, so that even a quick result is seen. */
    static constexpr int statusHoldAfterJob = 9;

    /** A refused action's reason, and the ticks it stays up: long enough to read it. */
    juce::String refusalLine;
    int refusalHoldTicks = 0;
    static constexpr int refusalHoldAfterAttempt = 75;

    /** The window's width at zoom 1. */
    static constexpr int defaultWindowWidth = 739;
    int heightBeforeExport = 0;
    juce::String pendingInfoText;
    int infoHoverTicks = 0;
    bool pointerInWindow = false;
    RefreshPace refreshPace;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlarAudioProcessorEditor)
};
