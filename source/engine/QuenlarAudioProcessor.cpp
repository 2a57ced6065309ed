#include "engine/QuenlarAudioProcessor.h"

#include "engine/AnalysisWorker.h"
#include "decoding/TrackFormats.h"
#include "loading/TrackLoader.h"

QuenlarAudioProcessor::QuenlarAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // A file is offered to the formats in the order they are registered when it is loaded.
    TrackFormats::registerAll (formatManager);
    trackLoader = std::make_unique<TrackLoader> (static_cast<TrackOwner&> (*this));
    sessionRecall = std::make_unique<SessionRecall> (*this);

    for (int i = 0; i < numSlots; ++i)
    {
        slots[(size_t) i].clear();
        gains.trackGain[(size_t) i].store (0.0f);
    }

    loadPreferences();
}

QuenlarAudioProcessor::~QuenlarAudioProcessor()
{
    // The recall drives loads and the match from the message thread; it goes before them.
    sessionRecall.reset();

    // The loads read the format manager and hand tracks back to this processor: they are
    // called off and waited for first. The worker reads the slots, so it goes next.
    trackLoader.reset();
    stopAnalysis();
    analysisWorker.reset();

    // No request may outlive the processor: the module it runs in may be unloaded next.
    updateCheck.reset();
    masterReference.clear();
}

//==============================================================================
const juce::String QuenlarAudioProcessor::getName() const
{
    return "Quenlar";
}

bool QuenlarAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet().size() == 0
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

bool QuenlarAudioProcessor::acceptsMidi() const { return true; }
bool QuenlarAudioProcessor::producesMidi() const { return false; }
bool QuenlarAudioProcessor::isMidiEffect() const { return false; }
bool QuenlarAudioProcessor::supportsMPE() const { return false; }
double QuenlarAudioProcessor::getTailLengthSeconds() const { return 0.0; }

int QuenlarAudioProcessor::getNumPrograms() { return 1; }
int QuenlarAudioProcessor::getCurrentProgram() { return 0; }
void QuenlarAudioProcessor::setCurrentProgram (int) {}
const juce::String QuenlarAudioProcessor::getProgramName (int) { return "Default"; }
void QuenlarAudioProcessor::changeProgramName (int, const juce::String&) {}

bool QuenlarAudioProcessor::hasEditor() const { return true; }

void QuenlarAudioProcessor::keepUpdateCheck (std::unique_ptr<OwnedJob> check)
{
    updateCheck = std::move (check);
}

void QuenlarAudioProcessor::releaseResources() {}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuenlarAudioProcessor();
}
