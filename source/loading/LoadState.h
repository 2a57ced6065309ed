#pragma once

#include "decoding/LoadFailure.h"
#include "decoding/LoadProgress.h"

#include <juce_core/juce_core.h>

/** What the window shows of one slot's background load: nothing, a load under way with its
    file's name and progress, or a refusal with its reason, kept until the slot is loaded
    again or the listener dismisses it. */
struct LoadState
{
    enum class Kind
    {
        idle,
        loading,
        failed
    };

    Kind kind = Kind::idle;
    juce::String fileName;
    LoadProgress::Phase phase = LoadProgress::Phase::decoding;
    float progress = 0.0f;
    LoadFailure failure = LoadFailure::none;
};
