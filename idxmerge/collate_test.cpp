#include <gtest/gtest.h>

#include <random>

#include "collate.h"
#include "program.h"

namespace {

using collation::compare_keys;
using collation::compare_keys_quick;
using collation::pack_order;

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// -1, 0 or 1 as the order prefixes of x and y compare.
int prefix_sign(const std::string& x, const std::string& y)
{
    const collation::order_key a = pack_order(x.c_str());
    const collation::order_key b = pack_order(y.c_str());
    return (b < a) - (a < b);
}

struct Pair {
    std::string name;
    std::string x;
    std::string y;
    int order; // sign of the full comparison of x with y
};

class Keys : public ::testing::TestWithParam<Pair> { };

// The full comparison orders the pair, both ways round, and the quick one gives the same
// result; a prefix that differs agrees.
TEST_P(Keys, PrefixAgreesWithFullComparison)
{
    const Pair& p = GetParam();
    EXPECT_EQ(sign(compare_keys(p.x.c_str(), p.y.c_str())), p.order);
    EXPECT_EQ(sign(compare_keys(p.y.c_str(), p.x.c_str())), -p.order);
    EXPECT_EQ(compare_keys_quick(p.x.c_str(), p.y.c_str()), compare_keys(p.x.c_str(), p.y.c_str()));
    EXPECT_EQ(compare_keys_quick(p.y.c_str(), p.x.c_str()), compare_keys(p.y.c_str(), p.x.c_str()));
    const int by_prefix = prefix_sign(p.x, p.y);
    if (by_prefix != 0) {
        EXPECT_EQ(by_prefix, p.order);
    }
}

INSTANTIATE_TEST_SUITE_P(Collation, Keys,
    ::testing::Values(Pair{ "BraceFirst", "  {a}", "  {a b}", -1 },
        Pair{ "DigitsAfterLetters", "  {z}", "  {0}", -1 },
        Pair{ "UpperCaseFirst", "  {Foo}", "  {foo}", -1 },
        Pair{ "Equal", "\\&{x_y}", "\\&{x_y}", 0 },
        // A key that ends against a byte of weight 0: the bytes decide, not later weights.
        Pair{ "EndBeforeWeightZero", "  {a", "  {a\177", -1 },
        Pair{ "EarlierByteDecidesPastWeightZero", "  {a", "  {A\177b", 1 },
        Pair{ "WeightZeroBeforeBrace", "  {\377}", "  {}", -1 },
        Pair{ "WeightZeroBytesWeighAlike", "  {\177x}", "  {\201a}", 1 },
        Pair{ "WeightZeroBytesByValue", "  {\177}", "  {\201}", -1 },
        Pair{ "Byte128Last", "  {\200}", "  {9}", 1 },
        Pair{ "StylePairBlankFirst", "  {x}", "\\|{x}", -1 },
        Pair{ "StylePairSigned", "\310 {x}", "  {x}", -1 },
        // Differences in the prefix's second word, and beyond its 18 characters.
        Pair{ "SecondWord", "  {abcdefghij}", "  {abcdefghik}", -1 },
        Pair{ "BeyondPrefix", "  {abcdefghijklmnopqrs}", "  {abcdefghijklmnopqrt}", -1 },
        Pair{ "PrefixOfLongerKey", "  {abcdefghijklmnopqr", "  {abcdefghijklmnopqr}", -1 }),
    RowName());

// Random keys from stems they share, so that many are prefixes of each other, over an
// alphabet with bytes of weight 0, the byte 128, letters of both cases and the braces. The
// prefix agrees with the full comparison wherever it decides, and the quick comparison
// gives the full one's result on every pair.
TEST(Keys, PrefixAgreesOnRandomKeys)
{
    const std::string alphabet = "} \1\37aAbB_09{~\177\200\201\377";
    const std::vector<std::string> styles = { "  ", "\\|", "\\&", "\310 " };
    std::mt19937 rng(20261208);
    auto pick = [&rng](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    auto random_text = [&](std::size_t max_length) {
        std::string text;
        for (std::size_t n = pick(max_length + 1); n > 0; --n)
            text += alphabet[pick(alphabet.size())];
        return text;
    };
    std::vector<std::string> keys;
    for (int s = 0; s < 40; ++s) {
        const std::string stem = random_text(20);
        for (int k = 0; k < 12; ++k)
            keys.push_back(styles[pick(styles.size())] + "{" + stem + random_text(3));
    }
    std::size_t decided = 0;
    std::size_t tied = 0;
    for (const std::string& x : keys) {
        for (const std::string& y : keys) {
            ASSERT_EQ(compare_keys_quick(x.c_str(), y.c_str()), compare_keys(x.c_str(), y.c_str()))
                << "keys `" << x << "' and `" << y << "'";
            const int by_prefix = prefix_sign(x, y);
            if (by_prefix == 0) {
                ++tied;
                continue;
            }
            ++decided;
            ASSERT_EQ(by_prefix, sign(compare_keys(x.c_str(), y.c_str())))
                << "keys `" << x << "' and `" << y << "'";
        }
    }
    // Both ways of deciding were exercised.
    EXPECT_GT(decided, keys.size() * keys.size() / 2);
    EXPECT_GT(tied, keys.size() * 4);
}

} // namespace
