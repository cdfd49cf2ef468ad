// entxlat, entxlat5, entxlats: copy standard input to standard output, rewriting character-entity
// references ("&C1-4A21;", "&U-00E9;") into the 0x7F-delimited forms the Norvane macros read.
// entxlats (Shift-JIS) and entxlat5 (Big5) also rewrite every double-byte character as 0x7F,
// the lead byte, 0x7F, the trail byte in decimal, 0x7F; entxlat copies every other byte as is.
// One source, built three times: ENTXLAT_SJIS or ENTXLAT_BIG5 selects the variant.
//
// Usage: entxlat <IN >OUT   (likewise entxlat5, entxlats; arguments are ignored)
//
// The output begins with the definition \def\CNSpreproc{BANNER}, with no line end after it.
// A reference that turns out malformed or unfinished is copied exactly as read, and the byte
// that broke it is examined afresh, so it may start a reference or a double-byte character.
//
// Exit status: 0, also for malformed input; 1 when standard input can't be read
// ("NAME: read error: TEXT") or standard output can't be written ("NAME: write error: TEXT").
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <unistd.h>

#include "output.h"

namespace {

#if defined(ENTXLAT_SJIS)
constexpr const char* PROGRAM_NAME = "entxlats";
constexpr const char* BANNER = "entxlats (Norvane ver. 4.8.4)";
constexpr bool DOUBLE_BYTE = true;
constexpr bool is_lead_byte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}
#elif defined(ENTXLAT_BIG5)
constexpr const char* PROGRAM_NAME = "entxlat5";
constexpr const char* BANNER = "entxlat5 (Norvane ver. 4.8.4)";
constexpr bool DOUBLE_BYTE = true;
constexpr bool is_lead_byte(unsigned char byte)
{
    return byte >= 0xA1 && byte <= 0xFE;
}
#else
constexpr const char* PROGRAM_NAME = "entxlat";
constexpr const char* BANNER = "entxlat (Norvane ver. 4.8.4)";
constexpr bool DOUBLE_BYTE = false;
constexpr bool is_lead_byte(unsigned char /*byte*/)
{
    return false;
}
#endif

constexpr unsigned char DELIMITER = 0x7F;

// Longest reference: "&", "C", selector, "-", four digits, ";". At most this many bytes are
// held back from the output while a reference is recognised.
constexpr std::size_t MAX_PENDING = 9;

// Bytes one double-byte character can add: 0x7F, L, 0x7F, up to three digits, 0x7F.
constexpr std::size_t MAX_DOUBLE_BYTE_OUT = 7;

// Bytes a converted reference may touch in the output buffer: a head slot (below) and the
// 8 bytes of the digit pairs. What it adds is at most 16 bytes plus a 5-byte tag.
constexpr std::size_t HEAD_SLOT = 16;
constexpr std::size_t MAX_REFERENCE_OUT = HEAD_SLOT + 8;

constexpr std::size_t IN_SIZE = std::size_t{ 128 } * 1024;
constexpr std::size_t OUT_SIZE = std::size_t{ 128 } * 1024;
// A whole plain run of one block fits in the output buffer.
static_assert(OUT_SIZE >= IN_SIZE && IN_SIZE > MAX_PENDING && OUT_SIZE > MAX_REFERENCE_OUT);

// Tag written for each selector after "&C"; "&U" has no selector and takes UTF_TAG.
struct Selector {
    char selector;
    std::string_view tag;
};
constexpr std::array<Selector, 10> SELECTORS{ { { '0', "Bg5" }, { '1', "CNS1" }, { '2', "CNS2" },
    { '3', "CNS3" }, { '4', "CNS4" }, { '5', "CNS5" }, { '6', "CNS6" }, { '7', "CNS7" },
    { 'X', "ENTFX" }, { 'Y', "ENTFY" } } };
constexpr std::string_view UTF_TAG = "UTF8";

// What a converted reference writes before its first digit pair: 0x7F "72" 0x7F, the tag,
// 0x7F 0x7F "\"0". Each is kept in a slot of HEAD_SLOT bytes, so that one copy of fixed size
// writes any of them; only `length` bytes count.
struct Head {
    std::array<unsigned char, HEAD_SLOT> bytes;
    std::size_t length;
};

constexpr Head make_head(std::string_view tag)
{
    Head head{};
    auto add = [&head](char c) { head.bytes[head.length++] = static_cast<unsigned char>(c); };
    for (const char c : std::string_view("\x7f"
                                         "72\x7f"))
        add(c);
    for (const char c : tag)
        add(c);
    for (const char c : std::string_view("\x7f\x7f\"0"))
        add(c);
    return head;
}

// The heads of SELECTORS, in their order, then the head of "&U".
constexpr std::size_t UTF_HEAD = SELECTORS.size();
constexpr std::array<Head, SELECTORS.size() + 1> make_heads()
{
    std::array<Head, SELECTORS.size() + 1> heads{};
    for (std::size_t i = 0; i < SELECTORS.size(); ++i)
        heads[i] = make_head(SELECTORS[i].tag);
    heads[UTF_HEAD] = make_head(UTF_TAG);
    return heads;
}
constexpr std::array<Head, SELECTORS.size() + 1> HEADS = make_heads();
static_assert(HEADS[0].length == 11 && HEADS[9].length == 13 && HEADS[UTF_HEAD].bytes[4] == 'U');

// Index into HEADS of the tag each byte selects after "&C", NO_HEAD for bytes that select none.
constexpr unsigned char NO_HEAD = 0xFF;
constexpr std::array<unsigned char, 256> make_selector_heads()
{
    std::array<unsigned char, 256> table{};
    table.fill(NO_HEAD);
    for (std::size_t i = 0; i < SELECTORS.size(); ++i)
        table[static_cast<unsigned char>(SELECTORS[i].selector)] = static_cast<unsigned char>(i);
    return table;
}
constexpr std::array<unsigned char, 256> SELECTOR_HEADS = make_selector_heads();

// The upper-case form of each hexadecimal digit (plain ASCII), 0 for every other byte.
constexpr std::array<unsigned char, 256> make_hex_upper()
{
    std::array<unsigned char, 256> table{};
    for (unsigned c = '0'; c <= '9'; ++c)
        table[c] = static_cast<unsigned char>(c);
    for (unsigned c = 'A'; c <= 'F'; ++c) {
        table[c] = static_cast<unsigned char>(c);
        table[c - 'A' + 'a'] = static_cast<unsigned char>(c);
    }
    return table;
}
constexpr std::array<unsigned char, 256> HEX_UPPER = make_hex_upper();
static_assert(HEX_UPPER['f'] == 'F' && HEX_UPPER['9'] == '9' && HEX_UPPER['g'] == 0);

// A trail byte's decimal value followed by the closing 0x7F, and how many of the bytes count.
struct Decimal {
    std::array<unsigned char, 4> bytes;
    std::size_t length;
};

constexpr std::array<Decimal, 256> make_decimals()
{
    std::array<Decimal, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        Decimal& d = table[value];
        d.length = 0;
        if (value >= 100)
            d.bytes[d.length++] = static_cast<unsigned char>('0' + value / 100);
        if (value >= 10)
            d.bytes[d.length++] = static_cast<unsigned char>('0' + value / 10 % 10);
        d.bytes[d.length++] = static_cast<unsigned char>('0' + value % 10);
        d.bytes[d.length++] = DELIMITER;
    }
    return table;
}
constexpr std::array<Decimal, 256> DECIMALS = make_decimals();
static_assert(
    DECIMALS[0].length == 2 && DECIMALS[159].length == 4 && DECIMALS[255].bytes[1] == '5');

// The variant's lead bytes (none in the plain variant).
constexpr std::array<bool, 256> make_lead_bytes()
{
    std::array<bool, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        table[byte] = is_lead_byte(static_cast<unsigned char>(byte));
    return table;
}
constexpr std::array<bool, 256> LEAD_BYTES = make_lead_bytes();

// Bytes that end a plain run: the start of a reference and, in the double-byte variants, a
// lead byte.
constexpr std::array<bool, 256> make_stop_bytes()
{
    std::array<bool, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        table[byte] = byte == '&' || LEAD_BYTES[byte];
    return table;
}
constexpr std::array<bool, 256> STOP_BYTES = make_stop_bytes();

// Standard input, read in blocks; in_buf[in_pos] is the current byte. A reference or
// double-byte character cut off by the block's end is moved to the front before the next read.
std::array<unsigned char, IN_SIZE> in_buf;
std::size_t in_pos = 0;
std::size_t in_len = 0;
// Set once standard input has ended (or failed); nothing more is read after it.
bool in_ended = false;
// errno of a failed read of standard input, 0 while none has failed.
int read_errno = 0;

// Converted bytes waiting to be written to standard output.
std::array<unsigned char, OUT_SIZE> out_buf;
std::size_t out_len = 0;

void flush_output()
{
    if (out_len == 0)
        return;
    const std::size_t count = out_len;
    out_len = 0;
    // Nothing more can reach a stream that refuses bytes. The stream keeps no errno of its
    // own, so the reason is taken here, before anything else can change it.
    if (std::fwrite(out_buf.data(), 1, count, stdout) != count)
        exit_write_error(errno);
}

// Makes room for `count` more bytes in out_buf.
void reserve_output(std::size_t count)
{
    if (OUT_SIZE - out_len < count)
        flush_output();
}

// Appends bytes for which reserve_output has made room.
void append(const void* bytes, std::size_t count)
{
    std::memcpy(out_buf.data() + out_len, bytes, count);
    out_len += count;
}

void put_bytes(const unsigned char* bytes, std::size_t count)
{
    reserve_output(count);
    append(bytes, count);
}

// Keeps the unconverted bytes from in_pos on at the front of in_buf and reads more behind
// them; false, with nothing changed, at the end of input or on a read error.
bool read_more()
{
    const std::size_t kept = in_len - in_pos;
    std::memmove(in_buf.data(), in_buf.data() + in_pos, kept);
    in_pos = 0;
    in_len = kept;
    while (!in_ended) {
        const ssize_t got = read(STDIN_FILENO, in_buf.data() + kept, in_buf.size() - kept);
        if (got > 0) {
            in_len = kept + static_cast<std::size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            read_errno = errno;
        in_ended = true;
    }
    return false;
}

// How far a reference at the start of some bytes got: COMPLETE (length bytes, ";" included),
// BROKEN (the byte at length breaks the pattern) or SHORT (the bytes end after length).
enum class Outcome { COMPLETE, BROKEN, SHORT };

struct Match {
    Outcome outcome;
    std::size_t length;
    std::size_t head; // index into HEADS of a complete reference's tag
};

// Matches the reference whose "&" is text[0], byte by byte as the recogniser reads it.
Match match_reference(std::span<const unsigned char> text)
{
    // "&U" keeps the UTF8 head; a "&C" selector replaces it.
    Match m{ Outcome::COMPLETE, 1, UTF_HEAD };
    // True when the byte at m.length is there; otherwise the outcome becomes SHORT.
    auto have_next = [&] {
        if (m.length < text.size())
            return true;
        m.outcome = Outcome::SHORT;
        return false;
    };
    auto broken = [&] {
        m.outcome = Outcome::BROKEN;
        return m;
    };
    if (!have_next())
        return m;
    if (text[m.length] == 'C') {
        ++m.length;
        if (!have_next())
            return m;
        m.head = SELECTOR_HEADS[text[m.length]];
        if (m.head == NO_HEAD)
            return broken();
    } else if (text[m.length] != 'U') {
        return broken();
    }
    ++m.length;
    if (!have_next())
        return m;
    if (text[m.length] != '-')
        return broken();
    ++m.length;
    for (int digit = 0; digit < 4; ++digit) {
        if (!have_next())
            return m;
        if (HEX_UPPER[text[m.length]] == 0)
            return broken();
        ++m.length;
    }
    if (!have_next())
        return m;
    if (text[m.length] != ';')
        return broken();
    ++m.length;
    return m;
}

// Writes the complete reference `text` (ending in four digits and ";") with the head `head`.
void put_reference(std::span<const unsigned char> text, const Head& head)
{
    const std::size_t digits = text.size() - 5;
    const std::array<unsigned char, 8> pairs{ HEX_UPPER[text[digits]], HEX_UPPER[text[digits + 1]],
        DELIMITER, '"', '0', HEX_UPPER[text[digits + 2]], HEX_UPPER[text[digits + 3]], DELIMITER };
    reserve_output(MAX_REFERENCE_OUT);
    std::memcpy(out_buf.data() + out_len, head.bytes.data(), head.bytes.size());
    out_len += head.length;
    append(pairs.data(), pairs.size());
}

// Converts the reference (or what looks like one) at in_pos. False when it runs past the
// block and more must be read first. A byte that breaks the pattern stays current, so the
// Plain state examines it again; the bytes before it go out as read.
bool convert_reference()
{
    const std::span<const unsigned char> text = std::span(in_buf).subspan(in_pos, in_len - in_pos);
    const Match m = match_reference(text);
    if (m.outcome == Outcome::SHORT && !in_ended)
        return false;
    if (m.outcome == Outcome::COMPLETE)
        put_reference(text.first(m.length), HEADS[m.head]);
    else
        put_bytes(in_buf.data() + in_pos, m.length);
    in_pos += m.length;
    return true;
}

// Converts the double-byte characters from in_pos on whose lead byte is current; false when
// a lead byte ends the block and its trail byte must be read first. At the end of input after
// a lead byte only the opening 0x7F, lead, 0x7F go out.
bool convert_double_bytes()
{
    for (;;) {
        // As many characters as both the block and the room left in out_buf hold, converted
        // without a check of either per character.
        const std::size_t count
            = std::min((in_len - in_pos) / 2, (OUT_SIZE - out_len) / MAX_DOUBLE_BYTE_OUT);
        const unsigned char* in = in_buf.data() + in_pos;
        const unsigned char* const in_end = in + 2 * count;
        unsigned char* out = out_buf.data() + out_len;
        while (in != in_end && LEAD_BYTES[in[0]]) {
            const Decimal& d = DECIMALS[in[1]];
            out[0] = DELIMITER;
            out[1] = in[0];
            out[2] = DELIMITER;
            // All four bytes are copied for speed; only d.length of them count.
            std::memcpy(out + 3, d.bytes.data(), d.bytes.size());
            out += 3 + d.length;
            in += 2;
        }
        in_pos = static_cast<std::size_t>(in - in_buf.data());
        out_len = static_cast<std::size_t>(out - out_buf.data());
        if (in != in_end || in_pos == in_len || !LEAD_BYTES[in_buf[in_pos]])
            return true;
        if (in_len - in_pos >= 2) {
            flush_output();
            continue;
        }
        // A lead byte ends the block.
        if (!in_ended)
            return false;
        const std::array<unsigned char, 3> opening{ DELIMITER, in_buf[in_pos], DELIMITER };
        put_bytes(opening.data(), opening.size());
        ++in_pos;
        return true;
    }
}

// Index of the first byte from in_pos on that ends the plain run, or in_len when none does.
std::size_t find_stop()
{
    if constexpr (!DOUBLE_BYTE) {
        const void* found = std::memchr(in_buf.data() + in_pos, '&', in_len - in_pos);
        return found == nullptr
            ? in_len
            : static_cast<std::size_t>(static_cast<const unsigned char*>(found) - in_buf.data());
    }
    std::size_t at = in_pos;
    while (at < in_len && !STOP_BYTES[in_buf[at]])
        ++at;
    return at;
}

// The recogniser's Plain state: plain runs are copied whole, and each stop byte starts its
// reference or double-byte character. Whatever is cut off by the end of a block is finished
// after the next read, or, at the end of input, written as far as it got.
void convert_input()
{
    for (;;) {
        if (in_pos == in_len && !read_more())
            return;
        const std::size_t stop = find_stop();
        put_bytes(in_buf.data() + in_pos, stop - in_pos);
        in_pos = stop;
        if (stop == in_len)
            continue;
        const bool done = in_buf[stop] == '&' ? convert_reference() : convert_double_bytes();
        if (!done)
            read_more();
    }
}

} // namespace

int main(int /*argc*/, char** /*argv*/)
{
    set_output_check_name(PROGRAM_NAME);
    std::printf("\\def\\CNSpreproc{%s}", BANNER);
    convert_input();
    flush_output();
    if (read_errno != 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: read error: %s\n", PROGRAM_NAME, std::strerror(read_errno));
        exit_program(1);
    }
    exit_program(0);
}
