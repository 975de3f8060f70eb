/*
 * Checks that a default System_Result is success with empty text, and that one made from errno
 * keeps its number and strerror text.
 */
#include "system_helpers/system_result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(SystemResult, CarriesTheErrorNumberAndTheSystemsText)
{
    EXPECT_TRUE(System_Result().Ok());
    EXPECT_EQ(System_Result().Text(), "");

    errno = ENOENT;
    const System_Result missing = System_Result::Last_Error();
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.Error_Number(), ENOENT);
    EXPECT_EQ(missing.Text(), std::strerror(ENOENT));
}

// A call that failed without saying why is still a failure.
TEST(SystemResult, AnErrorWithoutANumberIsNeverSuccess)
{
    errno = 0;
    EXPECT_FALSE(System_Result::Last_Error().Ok());
    // Error turns 0 into EIO, which keeps a failure apart from the success state.
    EXPECT_EQ(System_Result::Error(0).Error_Number(), EIO);
}

}  // namespace
