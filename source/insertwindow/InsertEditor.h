#pragma once

#include "insert/QuenlarInsertProcessor.h"
#include "insertwindow/GroupTestSubject.h"
#include "look/QnlLook.h"
#include "look/SimpleButton.h"
#include "panels/BlindTestPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The Insert's window: the whole group, one row per Insert with its name, loudness, true
    peak, time measured and match gain; a click or a key selects a row; Match LUFS, measure
    again, Blind and Shuffle, the group chooser A to D, and the group's blind test in the
    instrument's panel. It reads the group ten times a second and keeps nothing of its own:
    the test is the group's, so every Insert's window shows the same one. */
class InsertEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit InsertEditor (QuenlarInsertProcessor& processorToUse);
    ~InsertEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The row at a point of the window; -1 for none. */
    int rowAt (juce::Point<int> position) const;

    /** The lines the window shows under the rows (the match note, a group of one). */
    juce::StringArray notes() const;

    /** Reads the group again and repaints (the timer's work, callable from a test). */
    void refresh();

    /** Opens the blind test's start page; closing it throws the test away. */
    void openBlindTest();
    void closeBlindTest();

    static constexpr int windowWidth = 760;
    static constexpr int rowHeight = 34;

    std::array<SimpleButton, 4> groupButtons{{SimpleButton ("A"), SimpleButton ("B"), SimpleButton ("C"), SimpleButton ("D")}};
    SimpleButton matchButton{"Match LUFS"};
    SimpleButton measureAgainButton{"Measure again"};
    SimpleButton blindButton{"Blind"};
    SimpleButton shuffleButton{"Shuffle"};
    SimpleButton blindTestButton{"Blind Test"};

private:
    void timerCallback() override { refresh(); }
    void applyColours();
    void paintRow (juce::Graphics& g, const InsertGroup::Row& row, int index, juce::Rectangle<int> area, bool isBlind) const;
    juce::Rectangle<int> rowArea (int index) const;
    int heightFor (int numRows) const;
    int wantedHeight() const;
    void placeBlindTestPanel();
    /** Shows the group's test as it now stands, after another window or the group changed it. */
    void showGroupTest();
    /** True, with the reason shown, when a running test does not allow a change of the rows. */
    bool refusedDuringTest (const juce::String& reason);

    QuenlarInsertProcessor& insert;
    QnlLook look;
    std::vector<InsertGroup::Row> rows;
    bool blind = false;
    juce::String matchMessage;
    /** Why a click waits for the running test to end; gone once it has. */
    juce::String testRefusal;

public:
    // After `insert`, which they use.
    GroupTestSubject testSubject{insert};
    BlindTestPanel blindTestPanel{testSubject};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InsertEditor)
};
