/*
 * Checks parseVersion's numeric code, which reads up to three dot-separated parts like atoi and
 * combines them as major × 1,000,000 + minor × 1,000 + patch. The code's type is wide enough that
 * huge parts still order correctly.
 */
#include "version/VersionCode.h"

#include <gtest/gtest.h>

TEST (VersionCode, ReadsUpToThreePartsLikeAtoi)
{
    const struct
    {
        const char* text;
        VersionCode code;
    } cases[] = {
        {"1.0.6", 1000006},
        {"1.1", 1001000},
        {"2", 2000000},
        {"1.0.6-beta", 1000006},
        {"1.0.6.9", 1000006},
        {"  1.0.7 \n", 1000007},
        {"1..6", 1000006},
        {"v1.0.6", 6},
        {"rc.two", 0},
        {"beta", 0},
        {"", 0},
        {" 1. 2.+3", 1002003},
        {"0.-1", -1000},
    };

    // Worked cases: "1.1" gives 1 × 1,000,000 + 1 × 1,000 = 1001000. "v1.0.6" gives 6 because "v1"
    // reads as 0, and "0.-1" gives −1 × 1,000 = −1000.
    for (const auto& c : cases)
        EXPECT_EQ (parseVersion (c.text), c.code) << "text \"" << c.text << "\"";
}

TEST (VersionCode, HugeNumbersOrderWithoutWrapping)
{
    // 5000.0.0 is already beyond a signed 32-bit code; these must still be newer than 1.0.6.
    EXPECT_EQ (parseVersion ("5000.0.0"), (VersionCode) 5'000'000'000);
    EXPECT_GT (parseVersion ("5000.0.0"), parseVersion ("1.0.6"));
    EXPECT_GT (parseVersion ("99999999999999999999999.0.0"), parseVersion ("4294967.296"));
    EXPECT_GT (parseVersion ("999999999999.999999999999.999999999999"), parseVersion ("999999999998"));
    EXPECT_LT (parseVersion ("-99999999999999999999999"), 0);
    EXPECT_GT (parseVersion ("1.0.99999999999999999999"), parseVersion ("1.0.6"));
}
