#pragma once

#include "insertgroup/InsertGroup.h"
#include "insertgroup/InsertSessionState.h"
#include "insertgroup/LiveMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Quenlar Insert: a stereo effect placed on a DAW track that passes its input while it is
    the one of its group that plays, and silence otherwise, crossfading at the same sample
    as every other member of the group (see InsertGroup). It measures its input's loudness
    and true peak all the while, for the group's match, and applies its match gain. */
class QuenlarInsertProcessor : public juce::AudioProcessor
{
public:
    QuenlarInsertProcessor();
    ~QuenlarInsertProcessor() override;

    //==============================================================================
    // The group

    /** 0 to 3 (A to D). */
    int groupNumber() const noexcept;
    InsertGroup& group() const noexcept;

    /** This Insert's member number in its group; -1 when the group was full (the Insert is
        then silent). */
    int memberNumber() const noexcept;

    /** Leaves the group and joins another; the clock is taken from the new group at the next
        block. */
    void chooseGroup (int group);

    InsertSessionState sessionState() const;
    void restoreSessionState (const InsertSessionState& state);

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Quenlar Insert"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void updateTrackProperties (const TrackProperties& properties) override;

private:
    static constexpr int noMembership = -1;
    static constexpr int membersPerGroup = 16;

    void join (int group);
    void leave();
    void applyGains (juce::AudioBuffer<float>& buffer, InsertGroup& group, int member) noexcept;
    void catchUp (const InsertGroup& group) noexcept;

    LiveMeter meter;
    juce::String trackName;

    /** group * membersPerGroup + member, or noMembership; read by the audio thread. */
    std::atomic<int> membership{noMembership};
    std::atomic<bool> clockNeedsGroup{false};
    static_assert (std::atomic<int>::is_always_lock_free);

    // The audio thread's own.
    int64_t clock = 0;
    /** How far behind the furthest any member has reached this one's blocks start: none when
        the host runs it first in a cycle, a block when it runs after another. */
    int64_t usualLag = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlarInsertProcessor)
};
