#pragma once

#include <functional>

/** Asked now and then by a long measurement; when it returns true the measurement gives up
    at once and its result means nothing. An empty function never asks to stop. */
using StopRequest = std::function<bool()>;

/** True when the request exists and asks to stop. */
inline bool stopRequested (const StopRequest& shouldStop)
{
    return shouldStop != nullptr && shouldStop();
}
