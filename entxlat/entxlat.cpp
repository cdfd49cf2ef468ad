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
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
constexpr bool is_lead_byte(unsigned char)
{
    return false;
}
#endif

constexpr unsigned char DELIMITER = 0x7F;

// A reference's pending bytes: "&", "C", selector, "-", four digits, ";".
constexpr std::size_t MAX_PENDING = 9;

// Bytes one double-byte character can add: 0x7F, L, 0x7F, up to three digits, 0x7F.
constexpr std::size_t MAX_DOUBLE_BYTE_OUT = 7;

// Longest converted reference: 16 bytes plus a 5-byte tag.
constexpr std::size_t MAX_REFERENCE_OUT = 21;

constexpr std::size_t IN_SIZE = 128 * 1024;
constexpr std::size_t OUT_SIZE = 128 * 1024;
// A whole plain run of one block fits in the output buffer.
static_assert(OUT_SIZE >= IN_SIZE && IN_SIZE > MAX_REFERENCE_OUT + MAX_DOUBLE_BYTE_OUT);

// Tag written for each selector after "&C"; "&U" has no selector and takes UTF_TAG.
struct Selector {
    char selector;
    std::string_view tag;
};
constexpr std::array<Selector, 10> SELECTORS{ { { '0', "Bg5" }, { '1', "CNS1" }, { '2', "CNS2" },
    { '3', "CNS3" }, { '4', "CNS4" }, { '5', "CNS5" }, { '6', "CNS6" }, { '7', "CNS7" },
    { 'X', "ENTFX" }, { 'Y', "ENTFY" } } };
constexpr std::string_view UTF_TAG = "UTF8";

// The fixed parts of a converted reference, around the tag and the two digit pairs.
constexpr std::string_view REFERENCE_OPEN = "\x7f"
                                            "72\x7f";
constexpr std::string_view REFERENCE_PAIR = "\x7f\x7f\"0";
constexpr std::string_view REFERENCE_SECOND_PAIR = "\x7f\"0";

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

// Bytes that end a plain run: the start of a reference and, in the double-byte variants, a
// lead byte.
constexpr std::array<bool, 256> make_stop_bytes()
{
    std::array<bool, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        table[byte] = byte == '&' || is_lead_byte(static_cast<unsigned char>(byte));
    return table;
}
constexpr std::array<bool, 256> STOP_BYTES = make_stop_bytes();

// The block of standard input being converted; in_buf[in_pos] is the current byte.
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

// The reference being recognised, as read, and the count of bytes in it.
std::array<unsigned char, MAX_PENDING> pending;
std::size_t pending_len = 0;

void flush_output()
{
    if (out_len == 0)
        return;
    const std::size_t count = out_len;
    out_len = 0;
    // Nothing more can reach a stream that refuses bytes. The stream keeps no errno of its
    // own, so the reason is taken here, before anything else can change it.
    if (std::fwrite(out_buf.data(), 1, count, stdout) != count) {
        const int saved = errno;
        std::fprintf(stderr, "%s: write error: %s\n", PROGRAM_NAME, std::strerror(saved));
        std::exit(1);
    }
}

// Makes room for `count` more bytes in out_buf.
void reserve_output(std::size_t count)
{
    if (OUT_SIZE - out_len < count)
        flush_output();
}

void put_byte(unsigned char byte)
{
    reserve_output(1);
    out_buf[out_len++] = byte;
}

void put_bytes(const unsigned char* bytes, std::size_t count)
{
    reserve_output(count);
    std::memcpy(out_buf.data() + out_len, bytes, count);
    out_len += count;
}

void put_text(std::string_view text)
{
    reserve_output(text.size());
    for (const char c : text)
        out_buf[out_len++] = static_cast<unsigned char>(c);
}

// Reads the next block of standard input; false at its end or on a read error.
bool refill()
{
    in_pos = 0;
    in_len = 0;
    while (!in_ended) {
        const ssize_t got = read(STDIN_FILENO, in_buf.data(), in_buf.size());
        if (got > 0) {
            in_len = static_cast<std::size_t>(got);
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

// The current byte, or -1 at the end of input; it stays current until take_byte.
int peek_byte()
{
    if (in_pos == in_len && !refill())
        return -1;
    return in_buf[in_pos];
}

// Moves the current byte into the pending reference.
void take_byte()
{
    pending[pending_len++] = in_buf[in_pos++];
}

bool is_hex_digit(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

unsigned char upper_hex(unsigned char c)
{
    return c >= 'a' && c <= 'f' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// The tag a "&C" selector names, or an empty view when it names none.
std::string_view selector_tag(int c)
{
    for (const Selector& s : SELECTORS)
        if (s.selector == c)
            return s.tag;
    return {};
}

// Recognises one reference whose "&" is the current byte. A byte that breaks the pattern is
// left current, so the caller examines it again; the bytes before it go out as read.
void convert_reference()
{
    pending_len = 0;
    take_byte();
    std::string_view tag;
    int c = peek_byte();
    if (c == 'C') {
        take_byte();
        tag = selector_tag(peek_byte());
        if (!tag.empty())
            take_byte();
    } else if (c == 'U') {
        take_byte();
        tag = UTF_TAG;
    }
    if (!tag.empty() && peek_byte() == '-') {
        take_byte();
        std::array<unsigned char, 4> digits{};
        std::size_t count = 0;
        while (count < digits.size() && is_hex_digit(peek_byte())) {
            digits[count++] = upper_hex(in_buf[in_pos]);
            take_byte();
        }
        if (count == digits.size() && peek_byte() == ';') {
            ++in_pos;
            reserve_output(MAX_REFERENCE_OUT);
            put_text(REFERENCE_OPEN);
            put_text(tag);
            put_text(REFERENCE_PAIR);
            put_bytes(digits.data(), 2);
            put_text(REFERENCE_SECOND_PAIR);
            put_bytes(digits.data() + 2, 2);
            put_byte(DELIMITER);
            return;
        }
    }
    put_bytes(pending.data(), pending_len);
}

// Writes the double-byte character whose lead byte is current; at the end of input after the
// lead byte only the opening 0x7F, lead, 0x7F go out.
void convert_double_byte()
{
    put_byte(DELIMITER);
    put_byte(in_buf[in_pos++]);
    put_byte(DELIMITER);
    if (peek_byte() < 0)
        return;
    const Decimal& d = DECIMALS[in_buf[in_pos++]];
    put_bytes(d.bytes.data(), d.length);
}

// Characters whose two bytes both lie in the block, converted without the general path.
void convert_double_byte_run()
{
    while (in_len - in_pos >= 2 && is_lead_byte(in_buf[in_pos])) {
        reserve_output(MAX_DOUBLE_BYTE_OUT);
        unsigned char* out = out_buf.data() + out_len;
        const Decimal& d = DECIMALS[in_buf[in_pos + 1]];
        out[0] = DELIMITER;
        out[1] = in_buf[in_pos];
        out[2] = DELIMITER;
        std::memcpy(out + 3, d.bytes.data(), d.bytes.size());
        out_len += 3 + d.length;
        in_pos += 2;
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
// reference or double-byte character.
void convert_input()
{
    while (peek_byte() >= 0) {
        const std::size_t stop = find_stop();
        put_bytes(in_buf.data() + in_pos, stop - in_pos);
        in_pos = stop;
        if (stop == in_len)
            continue;
        if (in_buf[stop] == '&') {
            convert_reference();
        } else if (in_len - in_pos >= 2) {
            convert_double_byte_run();
        } else {
            convert_double_byte();
        }
    }
}

} // namespace

int main(int, char**)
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
