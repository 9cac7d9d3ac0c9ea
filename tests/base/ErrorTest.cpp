#include <gtest/gtest.h>

#include "base/Error.h"

namespace kestrune {

TEST(Error, CarriesNumberDescriptionAndSourceOnTheObjectDefinedBase) {
    const Error e(errorNumber(10), "Syntax error in regexp pattern.", "Alias");
    EXPECT_EQ(static_cast<std::uint32_t>(e.number), 0x8004000Au);
    EXPECT_EQ(e.description, "Syntax error in regexp pattern.");
    EXPECT_EQ(e.source, "Alias");
    EXPECT_STREQ(e.what(), "Syntax error in regexp pattern.");
}

}  // namespace kestrune
