#pragma once

#include <vector>

/** The loudness range in LU (EBU Tech 3342) of short-term block powers (mean squares after
    K-weighting and channel weighting): the blocks above -70 LUFS, then those at most 20 LU
    below their mean, and the difference between the 95th and the 10th percentile of their
    levels. -120.0 when no block passes the gates. Reorders `powers`. */
double loudnessRangeOf (std::vector<double>& powers);
