#include "editor/QuenlarAudioProcessorEditor.h"

#include "analysis/LoudnessFigures.h"
#include "editor/LoudnessFiguresText.h"
#include "look/Palette.h"
#include "decoding/LoadFailureText.h"
#include "basics/NoThrow.h"

#include "update/UpdateCheck.h"

namespace
{
constexpr int ticksBeforeHelpText = 30;

const char* const selectionHelp = "Track Selection: Selects which track is played.";
const char* const emptyTrackHelp = "Track: Click to add an audio file, or drag one into the box.";
} // namespace

void QuenlarAudioProcessorEditor::timerCallback()
{
    // A tick that cannot finish is skipped; the next one tries again.
    [[maybe_unused]] const auto refreshed = runWithoutThrowing ([this]
                                                                { refreshOnTick(); });
}

void QuenlarAudioProcessorEditor::refreshOnTick()
{
    // The first tick of the first window of this processor starts the version check. The
    // check claims the processor's once-only flag itself, so the tick must not claim it first.
    if (! processor.updateCheckStarted())
        startUpdateCheck (processor);

    if (processor.updateAvailable() && ! updateNoticeShown && ! exportPanel.isVisible() && ! decodePanel.isVisible())
    {
        updateNoticeShown = true;
        showUpdatePanel();
    }

    // As soon as a track exists one is selected, and it sounds without a crossfade.
    if (processor.targetSlot() < 0)
    {
        const auto first = slotToSelectFirst();

        if (first >= 0)
            processor.selectWithoutCrossfade (first);
    }

    followRestoredRows();
    refreshLanes();
    refreshButtons();
    refreshAlignment();
    refreshStatusBox();
    refreshInfoView();

    // Only what changed repaints: an idle window costs next to nothing, a playing one
    // repaints the moving line.
    playheadOverlay.refresh();
    timelineStrip.refresh();

    if (shownFace.changeTo (processor.matchApplied(), levelField.isVisible(), displayedLevel(),
                            addTrackButton.isVisible(), trackCountField.isVisible(), currentPalette, waveformWarning()))
        repaint();

    paceRefresh (refreshPace.afterTick (isRefreshLive()));
}

bool QuenlarAudioProcessorEditor::isRefreshLive() const
{
    const auto status = processor.analysisStatus();

    return pointerInWindow || processor.playing() || processor.areTracksLoading()
        || status == AnalysisStatus::running || status == AnalysisStatus::waitingForLoads
        || aligner.isRunning() || statusOverlay.isVisible()
        || statusHoldTicks > 0 || alignmentHoldTicks > 0 || refusalHoldTicks > 0
        || exportPanel.isVisible() || decodePanel.isVisible();
}

void QuenlarAudioProcessorEditor::paceRefresh (int intervalMs)
{
    // Starting the timer again restarts its wait, so it is only done when the rate changes;
    // a stopped refresh (a window being closed) stays stopped.
    if (isTimerRunning() && getTimerInterval() != intervalMs)
        startTimer (intervalMs);
}

void QuenlarAudioProcessorEditor::refreshLanes()
{
    // The timeline's length, so that every lane draws its track where it plays.
    const auto longest = processor.getPlayLength();
    const auto hostRate = processor.getHostSampleRate();
    const auto matchApplied = processor.matchApplied();
    const auto outputGain = processor.outputGain();
    const auto selectedSlot = processor.targetSlot();
    const auto rematching = processor.isRematchPending();

    // During a blind test nothing on a row may tell the tracks apart: no name, no loudness,
    // no waveform (its shape and length give a track away).
    const auto testRunning = blindTestPanel.isTestRunning();

    // Rows whose missing files a file located elsewhere has a namesake of.
    const auto relinkable = relinkFolder == juce::File() ? std::vector<int>() : processor.findRelinkableTracks (relinkFolder);

    for (size_t row = 0; row < lanes.size(); ++row)
    {
        auto& lane = *lanes[row];
        const auto slotIndex = slotForRow ((int) row);

        if (slotIndex < 0 || slotIndex >= numSlots)
            continue;

        const auto& slot = processor.getTrack (slotIndex);
        lane.hasTrack = slot.loaded;
        lane.hidden = processor.blindMode() || testRunning;
        lane.trackName = slot.name;
        lane.letter = juce::String::charToString ((juce::juce_wchar) ('A' + (int) row));
        lane.loudness = matchApplied || testRunning ? -120.0 : processor.getMeasurements (slotIndex).loudness;
        lane.waveform = &slot.waveform;
        lane.waveformGain = outputGain * processor.trackGain (slotIndex);
        lane.loudnessCurve = &slot.loudnessCurve;
        lane.curveStep = hostRate * LoudnessFigures::curveInterval;

        const auto figures = processor.getMeasurements (slotIndex);
        const auto measured = figures.loudness > TrackSlot::unmeasured;
        lane.notMatched = matchApplied && slot.loaded && ! measured;

        // While matched a row shows the gain the match gives its track, which tells tracks
        // apart as much as their loudness does: neither shows while names are hidden.
        lane.gainText = ! matchApplied || ! slot.loaded || lane.hidden || lane.notMatched
                            ? juce::String()
                            : (rematching ? rematchingText() : describeGain (processor.trackGain (slotIndex)));

        juce::StringArray notes;

        if (slot.loaded && slot.shorterThanHeader)
            notes.add ("shorter than its header says");

        if (slot.loaded && ! measured)
            notes.add (describeUnmeasured (slot.playAudio.getNumSamples(), hostRate));

        lane.trackNotes = notes;
        lane.figuresText = lane.hidden || ! slot.loaded ? juce::String() : describeFigures (figures);
        lane.hideWaveform = processor.hideWaveforms() || testRunning;
        lane.viewLength = longest;
        lane.trackLength = slot.playAudio.getNumSamples();
        lane.selected = slotIndex == selectedSlot;
        lane.trackOffset = processor.getTrackOffset (slotIndex);
        lane.offsetNudge.setOffset (lane.trackOffset, hostRate);
        lane.offsetNudge.setVisible (slot.loaded && ! lane.hidden);

        const auto load = processor.getLoadState (slotIndex);
        lane.loading = load.kind == LoadState::Kind::loading;
        lane.loadingName = load.fileName;
        lane.loadingPhase = describeLoadPhase (load.phase);
        lane.loadProgress = load.progress;
        lane.refusal = load.kind == LoadState::Kind::failed ? describeLoadFailure (load.failure) : juce::String();

        const auto problem = processor.getSavedFileProblem (slotIndex);
        const auto savedFile = processor.getSavedFile (slotIndex);
        const auto missingWord = problem == SessionRecall::Problem::missing ? "Missing" : "Cannot load";
        lane.missingNote = problem == SessionRecall::Problem::none ? juce::String()
                                                                  : missingWord + (lane.hidden ? juce::String() : ": " + savedFile.getFileName());
        lane.locateFolder = savedFile.getParentDirectory();
        lane.relinkFolderName = std::find (relinkable.begin(), relinkable.end(), slotIndex) != relinkable.end() && ! lane.hidden
                                    ? relinkFolder.getFileName()
                                    : juce::String();
        lane.changedSinceSaved = processor.isChangedSinceSaved (slotIndex);
        lane.refresh();
    }
}

void QuenlarAudioProcessorEditor::refreshButtons()
{
    const auto loadedTracks = processor.getNumLoadedTracks();
    const auto enoughTracks = loadedTracks >= 2;

    blindButton.setToggleState (processor.blindMode(), juce::dontSendNotification);

    if (previousButton.isVisible() != enoughTracks)
        previousButton.setVisible (enoughTracks);

    if (nextButton.isVisible() != enoughTracks)
        nextButton.setVisible (enoughTracks);

    const auto setToggle = [] (SimpleButton& button, bool on)
    {
        if (button.getToggleState() != on)
        {
            button.setToggleState (on, juce::dontSendNotification);
            button.repaint();
        }
    };

    setToggle (playButton, processor.playing());
    setToggle (matchButton, processor.matchApplied());

    // With fewer than two tracks the toggles mean nothing, whatever state they were left in.
    for (auto* button : {&matchButton, &blindButton, &shuffleButton})
    {
        if (button->forceOff != ! enoughTracks)
        {
            button->forceOff = ! enoughTracks;
            button->repaint();
        }
    }

    // Under the light palette Shuffle shows only its outline until there is something to shuffle.
    const auto shuffleOff = isDarkPaletteCurrent() ? (*currentPalette)[Palette::toggleOff]
                                                   : (enoughTracks ? (*currentPalette)[Palette::shuffleFill]
                                                                   : juce::Colours::transparentBlack);

    if (shuffleButton.offColour != shuffleOff)
    {
        shuffleButton.offColour = shuffleOff;
        shuffleButton.repaint();
    }
}

void QuenlarAudioProcessorEditor::refreshStatusBox()
{
    const auto status = processor.analysisStatus();
    auto analysisShown = true;

    if (status == AnalysisStatus::running || status == AnalysisStatus::waitingForLoads)
    {
        statusOverlay.setVisible (true);
        statusHoldTicks = statusHoldAfterJob;
    }
    else if ((status == AnalysisStatus::finished || status == AnalysisStatus::refused) && statusHoldTicks > 0)
    {
        --statusHoldTicks;
    }
    else
    {
        analysisShown = false;
    }

    if (refusalHoldTicks > 0)
        --refusalHoldTicks;

    // A refused action's reason goes before everything while it lasts. The alignment's line
    // shows when the analysis has nothing to show. Both are only read, so they let clicks
    // through; while the alignment runs the box holds the window as the analysis does.
    const auto refusalShown = refusalHoldTicks > 0;
    const auto line = refusalShown ? refusalLine : analysisShown ? juce::String()
                                                                 : aligner.getStatus();

    if (statusOverlay.message != line)
    {
        statusOverlay.message = line;
        statusOverlay.repaint();
    }

    if (refusalShown || ! analysisShown)
        statusOverlay.setVisible (line.isNotEmpty());

    statusOverlay.setInterceptsMouseClicks (! refusalShown && (analysisShown || aligner.isRunning()), false);

    if (statusOverlay.isVisible())
        statusOverlay.repaint();
}

//==============================================================================
juce::String QuenlarAudioProcessorEditor::helpTextAt (juce::Component* component, juce::Point<int> screenPosition) const
{
    for (auto* c = component; c != nullptr && c != this; c = c->getParentComponent())
    {
        for (const auto& lane : lanes)
        {
            if (lane.get() == c)
            {
                const auto local = lane->getLocalPoint (nullptr, screenPosition);
                if (local.x >= lane->trackAreaX && ! lane->hasTrack)
                    return emptyTrackHelp;

                return lane->figuresText.isEmpty() ? juce::String (selectionHelp) : selectionHelp + juce::String ("\n") + lane->figuresText;
            }
        }

        if (const auto* text = c->getProperties().getVarPointer ("info"))
            return text->toString();
    }

    // The level is painted by the window itself, so the window answers for it.
    if (component == this && processor.matchApplied() && levelArea.contains (getLocalPoint (nullptr, screenPosition)))
        return outputLevelHelp();

    return {};
}

void QuenlarAudioProcessorEditor::refreshInfoView()
{
    const auto clearShownText = [this]
    {
        if (infoOverlay.helpText.isNotEmpty())
        {
            infoOverlay.helpText.clear();
            infoOverlay.repaint();
        }
    };

    auto& desktop = juce::Desktop::getInstance();
    const auto mouse = desktop.getMainMouseSource();
    auto position = mouse.getScreenPosition();
    const auto scale = desktop.getGlobalScaleFactor();

    if (! juce::exactlyEqual (scale, 1.0f))
        position /= scale;

    // The framework learns what lies under the pointer from events, which stop when the
    // pointer leaves for another window (a file dialog); where it really is decides.
    pointerInWindow = getScreenBounds().contains (position.roundToInt());

    if (processor.hideInfo())
    {
        clearShownText();
        pendingInfoText.clear();
        infoHoverTicks = 0;
        return;
    }

    const auto text = pointerInWindow ? helpTextAt (mouse.getComponentUnderMouse(), position.roundToInt()) : juce::String();

    if (text != pendingInfoText)
    {
        pendingInfoText = text;
        infoHoverTicks = 0;
        clearShownText();
    }
    else if (text.isNotEmpty() && infoHoverTicks < ticksBeforeHelpText)
    {
        if (++infoHoverTicks == ticksBeforeHelpText)
        {
            infoOverlay.helpText = text;
            infoOverlay.repaint();
        }
    }
}

void QuenlarAudioProcessorEditor::clearHelpText()
{
    pendingInfoText.clear();
    infoHoverTicks = 0;

    if (infoOverlay.helpText.isNotEmpty())
    {
        infoOverlay.helpText.clear();
        infoOverlay.repaint();
    }
}

//==============================================================================
bool QuenlarAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    paceRefresh (refreshPace.wake());
    const auto mods = key.getModifiers();

    if (key.getKeyCode() != juce::KeyPress::spaceKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (processor.playing())
        processor.stopPlayback();
    else
        processor.startPlayback();

    return true;
}
