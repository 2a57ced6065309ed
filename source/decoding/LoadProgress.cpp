#include "decoding/LoadProgress.h"

#include <algorithm>

namespace
{
/** Where each phase starts and how much of the bar it takes: decoding and measuring cost
    about the same, a rate conversion less. */
struct Span
{
    double start;
    double length;
};

Span spanOf (LoadProgress::Phase phase) noexcept
{
    switch (phase)
    {
        case LoadProgress::Phase::decoding:
            return { 0.0, 0.4 };
        case LoadProgress::Phase::converting:
            return { 0.4, 0.2 };
        case LoadProgress::Phase::measuring:
            return { 0.6, 0.4 };
    }

    return { 0.0, 0.0 };
}
} // namespace

void LoadProgress::report (Phase newPhase, double fraction) noexcept
{
    const auto span = spanOf (newPhase);
    const auto clamped = std::clamp (fraction, 0.0, 1.0);
    phase.store ((int) newPhase);
    progress.store ((float) (span.start + span.length * clamped));
}
