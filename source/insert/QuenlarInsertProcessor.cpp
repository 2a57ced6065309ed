/*
 * Keeps one Insert in one InsertGroup and lets that group decide which member is heard. The
 * membership atomic packs the group and the member slot into one int, so the audio thread reads
 * both with one load. Each block runs the meter, then takes or advances a per-Insert sample clock
 * and applies the group's fade and match gains at that clock. join and leave register with the
 * group, and chooseGroup calls leave before join. Session state is the group, playing flag, match
 * gain and blind row, and restoring it goes through the same group calls.
 */
#include "insert/QuenlarInsertProcessor.h"

#include "insertgroup/InsertGroups.h"

#include <algorithm>

QuenlarInsertProcessor::QuenlarInsertProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The meter runs at 48 kHz until prepareToPlay gives it the host's real rate.
    meter.prepare (48000.0);
    // A new Insert always starts in group 0.
    join (0);
}

QuenlarInsertProcessor::~QuenlarInsertProcessor()
{
    // The group reads this Insert's meter: it leaves before the meter goes.
    leave();
}

//==============================================================================
int QuenlarInsertProcessor::groupNumber() const noexcept
{
    // Membership is group * 16 + member. For example, group 2 slot 3 is stored as 35, and 35 / 16
    // = 2.
    const auto who = membership.load();
    return who == noMembership ? 0 : who / membersPerGroup;
}

InsertGroup& QuenlarInsertProcessor::group() const noexcept
{
    return InsertGroups::get (groupNumber());
}

int QuenlarInsertProcessor::memberNumber() const noexcept
{
    const auto who = membership.load();
    const auto member = who == noMembership ? -1 : who % membersPerGroup;
    // Slots at or beyond InsertGroup::maxMembers, such as the one a full group leaves, count as no
    // member.
    return member < InsertGroup::maxMembers ? member : -1;
}

void QuenlarInsertProcessor::join (int groupToJoin)
{
    auto& joined = InsertGroups::get (groupToJoin);
    const auto member = joined.join (meter);

    // A negative member means the group refused the meter. The Insert is still recorded under the
    // group's last slot, which memberNumber and processBlock reject as long as that slot is not
    // below maxMembers.
    if (member < 0)
    {
        // A full group: this Insert stays silent, in the group's name only.
        membership = groupToJoin * membersPerGroup + membersPerGroup - 1;
        return;
    }

    joined.setTrackName (member, trackName);
    // This is set before membership is stored, so the first block that sees the new group takes
    // the group's clock instead of catching up from the old one.
    clockNeedsGroup = true;
    membership = groupToJoin * membersPerGroup + member;
}

void QuenlarInsertProcessor::leave()
{
    const auto member = memberNumber();
    auto& left = group();
    // Membership is cleared before the group frees the slot, so a block that starts after this no
    // longer addresses it.
    membership = noMembership;

    if (member >= 0)
        left.leave (member);
}

void QuenlarInsertProcessor::chooseGroup (int groupToJoin)
{
    groupToJoin = juce::jlimit (0, InsertGroups::numGroups - 1, groupToJoin);

    // This returns early both for a member of the same group and for an Insert parked there by a
    // full group.
    if (membership.load() != noMembership && groupToJoin == groupNumber())
        return;

    leave();
    join (groupToJoin);
}

//==============================================================================
void QuenlarInsertProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    meter.prepare (sampleRate);

    // Taken here, where no block runs, rather than at the first block: by then another member
    // may already have moved the frontier past the block this one is about to take.
    clock = group().clockForNewMember();
    // The clock was just taken, so a flag left by join must not retake it at the first block.
    clockNeedsGroup = false;
    group().announce (samplesPerBlock, sampleRate);
}

void QuenlarInsertProcessor::releaseResources() {}

bool QuenlarInsertProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo() && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void QuenlarInsertProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    // With fewer than two channels the stereo meter cannot run, so the block is silenced.
    if (buffer.getNumChannels() < 2)
    {
        buffer.clear();
        return;
    }

    // The meter runs before the membership check, so silent and parked Inserts still feed the
    // group's loudness match.
    meter.process (buffer.getReadPointer (0), buffer.getReadPointer (1), numSamples);

    const auto who = membership.load();

    if (who == noMembership || who % membersPerGroup >= InsertGroup::maxMembers)
    {
        buffer.clear();
        return;
    }

    auto& current = InsertGroups::get (who / membersPerGroup);

    // exchange both reads and clears the flag, so each join triggers exactly one clock retake.
    if (clockNeedsGroup.exchange (false))
        clock = current.clockForNewMember();
    else
        catchUp (current);

    applyGains (buffer, current, who % membersPerGroup);
    // The clock advances by the block's length whether or not the gain changed.
    clock += numSamples;
}

void QuenlarInsertProcessor::catchUp (const InsertGroup& current) noexcept
{
    // Within a host's cycle a member starts at most a block behind the furthest any member
    // has reached. Further behind, the host has not called it for a while (a suspended or
    // frozen track, or one prepared while the others ran): it takes the group's clock again,
    // as far behind the front as its blocks used to start.
    const auto lag = current.clockForNewMember() - clock;

    // For example, with a largest block of 512, a lag of 2000 and a usualLag of 512, the clock
    // jumps by 1488, which leaves it 512 behind again. A lag within one block becomes the new
    // usualLag, clamped at zero.
    if (lag > current.largestBlockSize())
        clock += lag - usualLag;
    else
        usualLag = std::max<int64_t> (lag, 0);
}

void QuenlarInsertProcessor::applyGains (juce::AudioBuffer<float>& buffer, InsertGroup& current, int member) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    // The group learns where this member's block starts before the fade schedule is read.
    current.startBlock (member, clock, numSamples);

    const auto fade = current.schedule();
    const auto fadeSamples = current.fadeSamples();
    const auto matchGain = current.gainOf (member);

    // When the gain cannot change within the block, one gain is applied to the whole buffer. A
    // gain of exactly 0 clears it, and exactly 1 leaves it untouched.
    if (fade.isSteady (clock, numSamples, fadeSamples))
    {
        const auto gain = fade.gainAt (member, clock, fadeSamples) * matchGain;

        if (juce::exactlyEqual (gain, 0.0f))
            buffer.clear();
        else if (! juce::exactlyEqual (gain, 1.0f))
            buffer.applyGain (gain);

        return;
    }

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
            samples[i] *= fade.gainAt (member, clock + i, fadeSamples) * matchGain;
    }
}

//==============================================================================
InsertSessionState QuenlarInsertProcessor::sessionState() const
{
    InsertSessionState state;
    const auto member = memberNumber();
    auto& current = group();
    state.group = groupNumber();
    state.playing = member >= 0 && current.playingMember() == member;
    state.gainDb = current.gainDbOf (member);
    state.blind = current.isBlind();
    // The row is -1 when the group is not blind.
    state.blindRow = state.blind ? current.rowOf (member) : -1;
    return state;
}

void QuenlarInsertProcessor::restoreSessionState (const InsertSessionState& state)
{
    // The group is chosen first, so the member and the group below refer to the restored group.
    chooseGroup (state.group);

    const auto member = memberNumber();
    auto& current = group();
    current.setGainDb (member, state.gainDb);

    if (state.playing)
        current.playAtOnce (member);

    // Blindness is only switched on here, never off. An already blind group keeps its own order.
    if (state.blind && ! current.isBlind())
    {
        juce::Random random;
        current.setBlind (true, random);
    }

    if (state.blind && state.blindRow >= 0)
        current.moveToRow (member, state.blindRow);
}

void QuenlarInsertProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData = sessionState().encode();
}

void QuenlarInsertProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreSessionState (InsertSessionState::decode (data, sizeInBytes));
}

void QuenlarInsertProcessor::updateTrackProperties (const TrackProperties& properties)
{
    // A missing name is stored as empty. It is kept so join can pass it to any later group.
    trackName = properties.name.value_or (juce::String());
    group().setTrackName (memberNumber(), trackName);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The host owns the returned processor.
    return new QuenlarInsertProcessor();
}
