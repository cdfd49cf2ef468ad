// The master index's collating sequence: the byte weights, the full comparison of two keys,
// and the packed weight prefix that settles most comparisons without reading the keys.
// Shared by idxmerge and its unit test.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace collation {

// Collating sequence: the right brace first, so a word sorts before its longer texts.
constexpr std::string_view COLLATE_TAIL
    = "!\"#$%&'()*+,-./:;<=>?@[\\]^`{|~_abcdefghijklmnopqrstuvwxyz0123456789";
static_assert(COLLATE_TAIL.size() == 67);

constexpr std::array<char, 100> make_collate()
{
    std::array<char, 100> seq{};
    std::size_t at = 0;
    seq[at++] = '}';
    seq[at++] = ' ';
    for (char c = 1; c < 32; ++c)
        seq[at++] = c;
    for (char c : COLLATE_TAIL)
        seq[at++] = c;
    return seq;
}

constexpr std::array<char, 100> collate = make_collate();

// Weight of each byte: its place in `collate` counting from 1, upper case as lower case,
// the byte 128 above all; everything else 0.
constexpr std::array<unsigned char, 256> make_ord()
{
    std::array<unsigned char, 256> weights{};
    for (std::size_t i = 0; i < collate.size(); ++i)
        weights[static_cast<unsigned char>(collate[i])] = static_cast<unsigned char>(i + 1);
    weights[128] = 101;
    for (unsigned char c = 'A'; c <= 'Z'; ++c)
        weights[c] = weights[static_cast<unsigned char>(c - 'A' + 'a')];
    return weights;
}

constexpr std::array<unsigned char, 256> ord = make_ord();
static_assert(ord['}'] == 1 && ord[' '] == 2 && ord[1] == 3 && ord[31] == 33);
static_assert(ord['!'] == 34 && ord['/'] == 48 && ord[':'] == 49 && ord['@'] == 55);
static_assert(ord['['] == 56 && ord['`'] == 60 && ord['{'] == 61 && ord['~'] == 63);
static_assert(ord['_'] == 64 && ord['a'] == 65 && ord['Z'] == 90 && ord['0'] == 91);
static_assert(ord['9'] == 100 && ord[128] == 101 && ord[0] == 0 && ord[127] == 0);

// Keys start with their style pair and a brace; the weighed text begins after them.
constexpr std::size_t KEY_TEXT_START = 3;

constexpr unsigned char byte_at(const char* s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

// The full comparison of two keys: negative when x sorts first, zero for equal keys,
// positive when y sorts first. Weights decide first; among equal weights the first
// differing byte, remembered on the way, decides next (upper case first); then the style
// pair, as signed bytes. A key that ends counts with weight 0 against the other.
constexpr int compare_keys(const char* x, const char* y)
{
    std::size_t i = KEY_TEXT_START;
    std::size_t first_byte_diff = 0;
    for (;; ++i) {
        const unsigned char cx = byte_at(x, i);
        const unsigned char cy = byte_at(y, i);
        if (cx == cy) {
            if (cx == '\0')
                break;
            continue;
        }
        const int d = ord[cx] - ord[cy];
        if (d != 0)
            return d;
        if (cx == '\0' || cy == '\0')
            break;
        if (first_byte_diff == 0)
            first_byte_diff = i;
    }
    const std::size_t at = first_byte_diff != 0 ? first_byte_diff : i;
    const int byte_diff = byte_at(x, at) - byte_at(y, at);
    if (byte_diff != 0)
        return byte_diff;
    if (x[0] != y[0])
        return static_cast<signed char>(x[0]) - static_cast<signed char>(y[0]);
    return static_cast<signed char>(x[1]) - static_cast<signed char>(y[1]);
}

// compare_keys, with the same result, quicker for keys that begin alike, as keys whose
// prefixes tie do: the bytes the two texts share are passed without weighing them. Past
// them, texts equal to their ends leave the style pair to decide, and a byte whose weight
// differs from the other's decides by the weights, as compare_keys would there; anything
// else (letters that differ only in case, bytes of weight 0) goes to compare_keys.
constexpr int compare_keys_quick(const char* x, const char* y)
{
    std::size_t i = KEY_TEXT_START;
    while (x[i] == y[i] && x[i] != '\0')
        ++i;
    if (x[i] == y[i]) {
        if (x[0] != y[0])
            return static_cast<signed char>(x[0]) - static_cast<signed char>(y[0]);
        return static_cast<signed char>(x[1]) - static_cast<signed char>(y[1]);
    }
    const int d = ord[byte_at(x, i)] - ord[byte_at(y, i)];
    if (d != 0)
        return d;
    return compare_keys(x, y);
}

// The order prefix: the weights of the first ORDER_SLOTS characters of the key's text,
// 7 bits each, in two words, the first character in the highest slot of `high`. Packing
// stops at the first character of weight 0 (the key's end among them) and leaves the
// remaining slots 0.
//
// Why the sign is safe: if the prefixes of x and y differ, let j be the first slot that
// differs. Every slot before j holds the same nonzero weight in both, so both keys have
// characters there and compare_keys passes them without deciding. At slot j at least one
// key has a character of nonzero weight and the two weights differ, so compare_keys
// returns their difference, which has the sign of the prefixes' difference. Equal prefixes
// decide nothing: the caller falls back to compare_keys. Packing stops at weight 0 because
// past such a character compare_keys may decide by bytes, not by the later weights.
constexpr std::size_t SLOTS_PER_WORD = 9;
constexpr std::size_t ORDER_SLOTS = 2 * SLOTS_PER_WORD;
constexpr unsigned ORDER_SLOT_BITS = 7;
static_assert(SLOTS_PER_WORD * ORDER_SLOT_BITS <= 63, "the top bit of a word stays clear");
static_assert(101 < (1u << ORDER_SLOT_BITS), "every weight fits its slot");

struct order_key {
    std::uint64_t high; // the first SLOTS_PER_WORD slots
    std::uint64_t low; // the next SLOTS_PER_WORD
};

constexpr bool operator==(const order_key& a, const order_key& b)
{
    return a.high == b.high && a.low == b.low;
}

constexpr bool operator<(const order_key& a, const order_key& b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// Packs the weights of `text` into `word`, SLOTS_PER_WORD of them, the first in the
// highest slot; false when a character of weight 0 stopped the packing.
constexpr bool pack_word(const char* text, std::uint64_t& word)
{
    for (std::size_t slot = 0; slot < SLOTS_PER_WORD; ++slot) {
        const std::uint64_t weight = ord[byte_at(text, slot)];
        if (weight == 0)
            return false;
        word |= weight << (ORDER_SLOT_BITS * (SLOTS_PER_WORD - 1 - slot));
    }
    return true;
}

constexpr order_key pack_order(const char* key)
{
    order_key packed = { 0, 0 };
    const char* text = key + KEY_TEXT_START;
    if (pack_word(text, packed.high))
        pack_word(text + SLOTS_PER_WORD, packed.low);
    return packed;
}

// Prefixes for the two sentinels of the entry list: none of an entry's is below the first
// (so the comparison falls back to the nodes themselves on a tie) or reaches the second.
constexpr order_key ORDER_LOWEST = { 0, 0 };
constexpr order_key ORDER_HIGHEST = { UINT64_MAX, UINT64_MAX };
static_assert(pack_order("  {\200\200\200\200\200\200\200\200\200").high < UINT64_MAX);

} // namespace collation
