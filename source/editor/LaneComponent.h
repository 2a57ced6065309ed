#pragma once

#include "editor/ShownState.h"
#include "panels/OffsetNudge.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** One track row of the window: a selection box, the row's letter, and the track area that
    shows the file name and loudness, the waveform, or a cover while names are hidden. It
    holds no track data of its own: the editor's refresh writes the fields below, and the lane
    reports presses, removals and chosen files through its callbacks. */
class LaneComponent : public juce::Component,
                      public juce::FileDragAndDropTarget
{
public:
    explicit LaneComponent (int rowIndex);

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Opens the native chooser for audio files (an empty lane's track area does this). */
    void openFileChooser();

    /** Opens the chooser for one file in the missing file's saved folder, to locate it. */
    void openLocateChooser();

    /** Where a press removes the track: the drawn "x" itself with a small margin, so that
        a press on the loudness beside it never removes anything. */
    juce::Rectangle<int> removeArea() const;

    /** The window's scale (its width over the 1478-unit canvas); every text follows it. */
    float windowScale() const;

    const int row;
    std::function<void (int, const juce::File&)> onFileChosen;
    std::function<void (const juce::Array<juce::File>&)> onFilesChosen;
    std::function<void (int)> onRemoveClicked;
    std::function<void (int)> onLaneClicked;
    /** A file was chosen in place of the row's missing one. */
    std::function<void (int, const juce::File&)> onMissingFileLocated;
    /** The row's offer to relink the missing files found in a located file's folder was taken. */
    std::function<void (int)> onRelinkOfferTaken;
    /** A press on a refused load's reason: the listener has read it. */
    std::function<void (int)> onRefusalDismissed;
    /** The file chooser has closed, whatever it returned. */
    std::function<void()> onChooserClosed;
    /** Asked before the file chooser opens; false keeps it closed (unbound: it opens). */
    std::function<bool()> mayLoadFiles;
    bool hasTrack = false;
    bool hidden = false;
    bool selected = false;
    double loudness = -120.0;
    juce::String letter;
    juce::String trackName;
    const std::vector<float>* waveform = nullptr;
    float waveformGain = 1.0f;
    bool hideWaveform = true;
    int64_t viewLength = 0;
    int64_t trackLength = 0;
    /** Where the track sits on the timeline (the slot's offset); moves its waveform. */
    int64_t trackOffset = 0;
    /** The track's short-term loudness, one point every curveStep samples; drawn across the
        track area wherever its waveform could be seen, at the gain the track plays at. */
    const std::vector<float>* loudnessCurve = nullptr;
    double curveStep = 0.0;
    /** The track could not be measured, so the applied match left it at 0 dB. */
    bool notMatched = false;
    /** While a match is applied, the gain it gives the track ("+3.2 dB"), or "Matching…"
        while it is measured again; drawn where the loudness is otherwise. */
    juce::String gainText;
    /** What the listener should know about the track itself, in lower case ("too quiet to
        measure", "shorter than its header says"); shown before its name. */
    juce::StringArray trackNotes;
    /** The track's loudness figures for the info view, empty while names are hidden. */
    juce::String figuresText;
    int flashCountdown = 0;

    /** A background load into the row: the file's name, its phase ("Decoding") and progress
        0..1 while it runs; afterwards the reason it was refused, until the row is loaded again
        or a press on the reason dismisses it. */
    bool loading = false;
    juce::String loadingName;
    juce::String loadingPhase;
    float loadProgress = 0.0f;
    juce::String refusal;

    /** A restored session's file that did not come back: "Missing: name" (without the name
        while names are hidden), where its folder was, and whether a file located in another
        folder offers to relink this one from there (relinkFolderName names that folder). */
    juce::String missingNote;
    juce::File locateFolder;
    juce::String relinkFolderName;

    /** The file has changed since the session was saved. */
    bool changedSinceSaved = false;

    /** What the track area says of a missing file, with the offer when there is one. */
    juce::String missingText() const;

    int trackAreaX = 0;
    int boxWidth = 0;
    int letterWidth = 0;
    std::unique_ptr<juce::FileChooser> chooser;

    /** The track's offset and its nudges, left of the loudness; the editor's refresh shows it
        only while names are shown, since an offset tells tracks apart. */
    OffsetNudge offsetNudge;

    /** Repaints the row when anything it draws changed since the last refresh; the refresh
        sets the fields above first. */
    void refresh();

    /** The name line of a row with a track: the file's name after what there is to know
        about it ("Too quiet to measure: take.wav"). */
    juce::String nameLine() const;

    /** Where the row's texts (the name, the remove mark, the loudness, the offset) are
        drawn, each box around the glyphs with a little room to spare, in lane coordinates.
        The waveform and the playhead keep out of them, so that the texts stay readable. */
    juce::RectangleList<int> textBoxes() const;

private:
    /** The texts the track area shows and the rectangles they are laid out in; an empty
        text is not drawn. */
    struct Texts
    {
        juce::String name;
        juce::Rectangle<int> nameArea;
        juce::Rectangle<int> removeMarkArea;
        juce::String level;
        juce::Rectangle<int> levelArea;
    };

    Texts layoutTexts() const;
    void paintWaveform (juce::Graphics& g, juce::Rectangle<int> area) const;
    void paintLoad (juce::Graphics& g, juce::Rectangle<int> area, float scale);
    void paintLoudnessCurve (juce::Graphics& g, juce::Rectangle<int> area, float scale);

    // Everything paint reads that the refresh sets, the drawn buffers by address and size.
    ShownState<bool, bool, bool, double, juce::String, juce::String, const std::vector<float>*, size_t, float, bool,
               const std::vector<float>*, size_t, double, bool, juce::String, int, bool, juce::String, juce::String,
               float, juce::String, int64_t, int64_t, int64_t, juce::String, juce::String, bool, juce::String,
               juce::StringArray>
        shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneComponent)
};
