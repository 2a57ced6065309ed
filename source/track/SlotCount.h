#pragma once

/** How many tracks one session compares: the slots, the lanes and the letters A to J. */
inline constexpr int numSlots = 10;
