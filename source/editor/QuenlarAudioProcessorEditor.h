#pragma once

#include "editor/InfoOverlay.h"
#include "editor/LaneComponent.h"
#include "editor/PlayheadOverlay.h"
#include "editor/QnlLook.h"
#include "editor/QnlTextButton.h"
#include "editor/SimpleButton.h"
#include "editor/StatusOverlay.h"
#include "editor/ExportPanel.h"
#include "engine/QuenlarAudioProcessor.h"
#include "export/DecodePanel.h"
#include "update/UpdatePanel.h"

#include <memory>
#include <vector>

/** The plug-in window. It polls the processor on a 33 ms timer and changes it only through
    its operations; everything that must outlive the window lives in the processor.

    Its operations live in several source files by concern: construction, layout, painting
    and controls (QuenlarAudioProcessorEditor.cpp), the rows and their files
    (EditorLanes.cpp), the refresh tick and the keyboard (EditorRefresh.cpp) and the main menu
    (MainMenu.cpp). */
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
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    //==============================================================================
    // Rows
    void addLane (int row);
    void rebuildLanes (int count);
    int preferredHeight() const;
    void growToFitLanes();
    void setTrackCount (int count);
    int slotForRow (int row) const;

    // Colours and panels
    void applyColours();
    void showUpdatePanel();

    // The main menu
    void showMainMenu();
    void handleMainMenuResult (int itemId);
    void resetEverything();
    void setWindowZoom (float factor);

    /** A canvas length in pixels at the current width: the integer part of
        length * width / 1478, in single precision. */
    int scaled (float canvasUnits) const;

    //==============================================================================
    QuenlarAudioProcessor& processor;
    QnlLook look;
    QnlTextButton titleButton { "QUENLAR" };
    SimpleButton addTrackButton { "+" };
    SimpleButton matchButton { "Match LUFS" };
    SimpleButton playButton { "Play" };
    SimpleButton stopButton { "Stop" };
    SimpleButton previousButton { "Previous Track" };
    SimpleButton nextButton { "Next Track" };
    SimpleButton blindButton { "Blind/Shuffle" };
    SimpleButton shuffleButton { "Shuffle" };
    juce::TextEditor levelField;
    juce::TextEditor trackCountField;
    StatusOverlay statusOverlay;
    ExportPanel exportPanel;
    DecodePanel decodePanel;
    UpdatePanel updatePanel;
    bool updateNoticeShown = false;
    PlayheadOverlay playheadOverlay;
    InfoOverlay infoOverlay;
    std::vector<std::unique_ptr<LaneComponent>> lanes;
    std::vector<int> rowOrder;
    juce::Rectangle<int> addTrackTextArea;
    int waveformX = 0;
    int waveformWidth = 0;
    juce::Rectangle<int> levelArea;
    bool levelDragging = false;
    int levelDragStartY = 0;
    double levelDragStartValue = 0.0;
    bool levelDragMoved = false;
    int statusHoldTicks = 0;
    int heightBeforeExport = 0;
    juce::String pendingInfoText;
    int infoHoverTicks = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlarAudioProcessorEditor)
};
