#pragma once

#include "decoding/LoadFailure.h"
#include "decoding/LoadProgress.h"

#include <juce_core/juce_core.h>

/** The short plain reason a lane shows for a refused file; nothing for none or a cancel. */
juce::String describeLoadFailure (LoadFailure failure);

/** The word a lane shows for a load's phase: "Decoding", "Converting" or "Measuring". */
juce::String describeLoadPhase (LoadProgress::Phase phase);
