/*
 * Packs a bag of integers, a boolean, text, bytes and a nested bag with Contents, unpacks it with
 * FromContents, and checks that nothing is lost and that damaged blocks throw Error. The blocks
 * built by hand also pin the layout: four fixed bytes, a little-endian entry count, then per entry
 * a name length, the name, a tag byte and the value.
 */
#include <gtest/gtest.h>

#include "base/Error.h"
#include "core/util/PropertyBag.h"

namespace kestrune {
namespace {

PropertyBag sample() {
    PropertyBag inner;
    inner.WriteString("Name", "walk");
    inner.WriteBytes("Blob", {0, 255, 10});
    PropertyBag bag;
    bag.WriteInteger("Count", -7);
    bag.WriteInteger("Big", INT64_MIN);
    bag.WriteBoolean("On", true);
    // The explicit length keeps the zero byte, which would otherwise end the text after "a". A
    // lone \xA3 is not valid UTF-8, so text has to survive as raw bytes.
    bag.WriteString("Text", std::string("a\0b\xA3", 4));
    bag.WriteBag("Inner", inner);
    return bag;
}

TEST(PropertyBag, RoundTripsEveryKindOfValue) {
    PropertyBag bag = sample();
    PropertyBag back = PropertyBag::FromContents(bag.Contents());
    EXPECT_EQ(back, bag);
    EXPECT_EQ(back.ReadInteger("Count"), -7);
    EXPECT_EQ(back.ReadInteger("Big"), INT64_MIN);
    EXPECT_EQ(back.ReadBoolean("On"), true);
    EXPECT_EQ(back.ReadString("Text"), std::string("a\0b\xA3", 4));
    ASSERT_TRUE(back.ReadBag("Inner"));
    EXPECT_EQ(back.ReadBag("Inner")->ReadBytes("Blob"), (PropertyBag::Bytes{0, 255, 10}));
    EXPECT_EQ(back.NameAt(0), "Count");
}

TEST(PropertyBag, ReadsAreTypedAndNamesExact) {
    PropertyBag bag = sample();
    EXPECT_EQ(bag.ReadString("Count"), std::nullopt);
    EXPECT_EQ(bag.ReadInteger("count"), std::nullopt);
    EXPECT_EQ(bag.ReadInteger("Missing"), std::nullopt);
    // Writing under an existing name replaces the value together with its type, so the bag still
    // has five entries.
    bag.WriteString("Count", "now text");
    EXPECT_EQ(bag.Count(), 5u);
    EXPECT_EQ(bag.ReadString("Count"), "now text");
}

TEST(PropertyBag, EveryCutOrCorruptBlockIsRefused) {
    const PropertyBag::Bytes good = sample().Contents();
    // Every proper prefix is cut short somewhere.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(PropertyBag::FromContents({good.data(), n}), Error) << n;
    PropertyBag::Bytes trailing = good;
    trailing.push_back(0);
    EXPECT_THROW(PropertyBag::FromContents(trailing), Error);
    PropertyBag::Bytes badTag = PropertyBag{}.Contents();
    badTag[4] = 1;  // one entry
    for (int b : {0, 0, 0, 1, 0, 0, 0, int('x'), 99})
        badTag.push_back(static_cast<std::uint8_t>(b));
    EXPECT_THROW(PropertyBag::FromContents(badTag), Error);
    PropertyBag::Bytes huge = PropertyBag{}.Contents();
    huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;  // claims four billion entries
    EXPECT_THROW(PropertyBag::FromContents(huge), Error);
}

TEST(PropertyBag, DeepNestingIsRefusedNotOverflowed) {
    PropertyBag::Bytes block = PropertyBag{}.Contents();
    for (int i = 0; i < 100; ++i) {
        // One entry: name length 1, name "b", tag 5 for a nested bag, then the inner block's
        // length, lowest byte first. Each wrap adds 18 bytes.
        PropertyBag::Bytes outer = {'K', 'P', 'B', '1', 1, 0, 0, 0, 1, 0, 0, 0, 'b', 5};
        auto n = static_cast<std::uint32_t>(block.size());
        for (int k = 0; k < 4; ++k)
            outer.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
        outer.insert(outer.end(), block.begin(), block.end());
        block = std::move(outer);
    }
    EXPECT_THROW(PropertyBag::FromContents(block), Error);
}

}  // namespace
}  // namespace kestrune
