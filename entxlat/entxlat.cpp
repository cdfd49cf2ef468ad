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
#include <bit>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <unistd.h>
#if defined(__SSE2__) && !defined(SUITE_PORTABLE)
#include <emmintrin.h>
#endif

#include "entxlat.h"
#include "io.h"

namespace {

#if defined(ENTXLAT_SJIS)
constexpr const char* PROGRAM_NAME = "entxlats";
constexpr std::string_view BANNER = "entxlats (Norvane ver. 4.8.4)";
constexpr bool DOUBLE_BYTE = true;
constexpr bool is_lead_byte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}
#elif defined(ENTXLAT_BIG5)
constexpr const char* PROGRAM_NAME = "entxlat5";
constexpr std::string_view BANNER = "entxlat5 (Norvane ver. 4.8.4)";
constexpr bool DOUBLE_BYTE = true;
constexpr bool is_lead_byte(unsigned char byte)
{
    return byte >= 0xA1 && byte <= 0xFE;
}
#else
constexpr const char* PROGRAM_NAME = "entxlat";
constexpr std::string_view BANNER = "entxlat (Norvane ver. 4.8.4)";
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

// Bytes one double-byte character can add: 0x7F, L, 0x7F, up to three digits, 0x7F. It is
// also what convert_double_bytes touches per character, its decimal copy being fixed-size.
constexpr std::size_t MAX_DOUBLE_BYTE_OUT = 7;

// Bytes a converted reference may touch in the output buffer: one form slot (below). What it
// adds is at most 16 bytes plus a 5-byte tag.
constexpr std::size_t FORM_SLOT = 32;
constexpr std::size_t MAX_REFERENCE_OUT = FORM_SLOT;

constexpr std::size_t OUT_SIZE = Output::SIZE;
static_assert(IN_SIZE > MAX_PENDING && OUT_SIZE > MAX_REFERENCE_OUT);

// Tag written for each selector after "&C"; "&U" has no selector and takes UTF_TAG.
struct Selector {
    char selector;
    std::string_view tag;
};
constexpr std::array<Selector, 10> SELECTORS{ { { '0', "Bg5" }, { '1', "CNS1" }, { '2', "CNS2" },
    { '3', "CNS3" }, { '4', "CNS4" }, { '5', "CNS5" }, { '6', "CNS6" }, { '7', "CNS7" },
    { 'X', "ENTFX" }, { 'Y', "ENTFY" } } };
constexpr std::string_view UTF_TAG = "UTF8";

// What a converted reference writes, its digits left out: 0x7F "72" 0x7F, the tag, 0x7F 0x7F
// "\"0", H1, H2, 0x7F "\"0", H3, H4, 0x7F. Each is kept in a slot of FORM_SLOT bytes, so that
// one copy of fixed size writes any of them; only `length` bytes count, and the digits are
// then stored at DIGIT_PLACES, counted back from `length`.
struct Form {
    std::array<unsigned char, FORM_SLOT> bytes;
    std::size_t length;
};
constexpr std::array<std::size_t, 4> DIGIT_PLACES{ 8, 7, 3, 2 };

constexpr Form make_form(std::string_view tag)
{
    Form form{};
    auto add = [&form](std::string_view text) {
        for (const char c : text)
            form.bytes[form.length++] = static_cast<unsigned char>(c);
    };
    add("\x7f"
        "72\x7f");
    add(tag);
    // "?" holds a digit's place.
    add("\x7f\x7f\"0??\x7f\"0??\x7f");
    return form;
}

// The forms of SELECTORS, in their order, then the form of "&U".
constexpr unsigned char UTF_FORM = SELECTORS.size();
constexpr std::array<Form, SELECTORS.size() + 1> make_forms()
{
    std::array<Form, SELECTORS.size() + 1> forms{};
    for (std::size_t i = 0; i < SELECTORS.size(); ++i)
        forms[i] = make_form(SELECTORS[i].tag);
    forms[UTF_FORM] = make_form(UTF_TAG);
    return forms;
}
constexpr std::array<Form, SELECTORS.size() + 1> FORMS = make_forms();
// The longest form, that of "&CX" and "&CY", fits in its slot.
constexpr std::size_t MAX_FORM = std::ranges::max_element(FORMS, {}, &Form::length)->length;
static_assert(MAX_FORM == 21 && MAX_FORM <= FORM_SLOT);
static_assert(FORMS[0].length == 19 && FORMS[UTF_FORM].bytes[4] == 'U');
// The four digit places are the four "?" of every form, so no "?" reaches the output.
constexpr bool places_hold_digits(const Form& form)
{
    return std::ranges::count(form.bytes, '?') == 4
        && std::ranges::all_of(DIGIT_PLACES,
            [&form](std::size_t place) { return form.bytes[form.length - place] == '?'; });
}
static_assert(std::ranges::all_of(FORMS, places_hold_digits));

// Index into FORMS of the tag each byte selects after "&C", NO_FORM for bytes that select none.
constexpr unsigned char NO_FORM = 0xFF;
constexpr std::array<unsigned char, 256> make_selector_forms()
{
    std::array<unsigned char, 256> table{};
    table.fill(NO_FORM);
    for (std::size_t i = 0; i < SELECTORS.size(); ++i)
        table[static_cast<unsigned char>(SELECTORS[i].selector)] = static_cast<unsigned char>(i);
    return table;
}
constexpr std::array<unsigned char, 256> SELECTOR_FORMS = make_selector_forms();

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

void flush_output();

// Standard input, read in blocks; in.data()[in.pos] is the current byte. A reference or
// double-byte character cut off by the block's end is moved to the front before the next
// read. Before each read what is converted goes out, so a pipe or a terminal never waits
// for output of the input read so far.
InputBlock<IN_SIZE> in(STDIN_FILENO, flush_output);

// Converted bytes waiting to be written to standard output.
Output& out = standard_output;

void flush_output()
{
    out.flush();
}

// How far a reference at the start of some bytes got: COMPLETE (length bytes, ";" included),
// BROKEN (the byte at length breaks the pattern) or SHORT (the bytes end after length).
enum class Outcome { COMPLETE, BROKEN, SHORT };

struct Match {
    Outcome outcome;
    std::size_t length;
    unsigned char form; // index into FORMS of a complete reference's tag
};

// Matches the reference whose "&" is text[0], byte by byte as the recogniser reads it.
Match match_reference(std::span<const unsigned char> text)
{
    // "&U" keeps the UTF8 form; a "&C" selector replaces it.
    Match m{ Outcome::COMPLETE, 1, UTF_FORM };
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
        m.form = SELECTOR_FORMS[text[m.length]];
        if (m.form == NO_FORM)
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

// Writes a converted reference at `to`: the form, with the upper-cased digits `upper` in their
// places. Returns the end of what it wrote; it writes within MAX_REFERENCE_OUT bytes.
unsigned char* write_reference(
    unsigned char* to, const Form& form, const std::array<unsigned char, 4>& upper)
{
    // The whole slot is copied, one fixed-size copy for any tag; only form.length bytes count.
    static_assert(FORM_SLOT <= MAX_REFERENCE_OUT);
    assert(form.length <= MAX_FORM);
    std::memcpy(to, form.bytes.data(), FORM_SLOT);
    unsigned char* const end = to + form.length;
    for (std::size_t i = 0; i < upper.size(); ++i)
        end[-static_cast<std::ptrdiff_t>(DIGIT_PLACES[i])] = upper[i];
    return end;
}

void put_reference(const Form& form, const std::array<unsigned char, 4>& upper)
{
    out.reserve(MAX_REFERENCE_OUT);
    out.commit_to(write_reference(out.end(), form, upper));
}

// The common case, a well-formed reference with all its bytes at hand: checked and written
// at `to` at once, with no test for the end of the bytes at every step as match_reference
// makes. Reads MAX_PENDING bytes from `text` on and writes within MAX_REFERENCE_OUT bytes from
// `to` on, so the caller makes sure that many are there. Returns the reference's length, or 0
// when the bytes are not a well-formed reference; what it may have written then does not
// count, and match_reference finds out where the reference breaks.
std::size_t convert_whole_reference(const unsigned char* text, unsigned char*& to)
{
    // "&U-hhhh;" has its digits from text[3] on, "&Cs-hhhh;" from text[4] on.
    const bool selector = text[1] == 'C';
    const unsigned char form = selector ? SELECTOR_FORMS[text[2]]
        : text[1] == 'U'                ? UTF_FORM
                                        : NO_FORM;
    const unsigned char* const digits = text + (selector ? 4 : 3);
    static_assert(4 + 4 + 1 == MAX_PENDING); // digits[4], the ";", is the last byte read
    const std::array<unsigned char, 4> upper{ HEX_UPPER[digits[0]], HEX_UPPER[digits[1]],
        HEX_UPPER[digits[2]], HEX_UPPER[digits[3]] };
    if (form == NO_FORM || digits[-1] != '-' || digits[4] != ';' || upper[0] == 0 || upper[1] == 0
        || upper[2] == 0 || upper[3] == 0)
        return 0;
    to = write_reference(to, FORMS[form], upper);
    return static_cast<std::size_t>(digits + 5 - text);
}

// Converts the reference (or what looks like one) at in.pos. False when it runs past the
// block and more must be read first. A byte that breaks the pattern stays current, so the
// Plain state examines it again; the bytes before it go out as read.
bool convert_reference()
{
    const std::span<const unsigned char> text(in.data() + in.pos, in.len - in.pos);
    const Match m = match_reference(text);
    if (m.outcome == Outcome::SHORT && !in.ended())
        return false;
    if (m.outcome == Outcome::COMPLETE) {
        const std::span<const unsigned char> digits = text.subspan(m.length - 5, 4);
        put_reference(FORMS[m.form],
            { HEX_UPPER[digits[0]], HEX_UPPER[digits[1]], HEX_UPPER[digits[2]],
                HEX_UPPER[digits[3]] });
    } else {
        out.put(in.data() + in.pos, m.length);
    }
    in.pos += m.length;
    return true;
}

// Converts the double-byte characters from in.pos on whose lead byte is current; false when
// a lead byte ends the block and its trail byte must be read first. At the end of input after
// a lead byte only the opening 0x7F, lead, 0x7F go out.
bool convert_double_bytes()
{
    for (;;) {
        // As many characters as both the block and the room left in out hold, converted
        // without a check of either per character.
        const std::size_t count = std::min((in.len - in.pos) / 2, out.room() / MAX_DOUBLE_BYTE_OUT);
        const unsigned char* from = in.data() + in.pos;
        const unsigned char* const from_end = from + 2 * count;
        unsigned char* to = out.end();
        [[maybe_unused]] const unsigned char* const to_end = to + out.room();
        while (from != from_end && LEAD_BYTES[from[0]]) {
            const Decimal& d = DECIMALS[from[1]];
            // Each character touches at most MAX_DOUBLE_BYTE_OUT bytes, and `count` left
            // that many for each.
            static_assert(3 + sizeof(d.bytes) <= MAX_DOUBLE_BYTE_OUT);
            assert(to_end - to >= std::ptrdiff_t{ MAX_DOUBLE_BYTE_OUT });
            to[0] = DELIMITER;
            to[1] = from[0];
            to[2] = DELIMITER;
            // All four bytes are copied, one fixed-size copy for any value; only d.length
            // of them count, and the next character overwrites the rest.
            std::memcpy(to + 3, d.bytes.data(), d.bytes.size());
            to += 3 + d.length;
            from += 2;
        }
        in.pos = static_cast<std::size_t>(from - in.data());
        out.commit_to(to);
        if (from != from_end || in.pos == in.len || !LEAD_BYTES[in.data()[in.pos]])
            return true;
        if (in.len - in.pos >= 2) {
            out.flush();
            continue;
        }
        // A lead byte ends the block.
        if (!in.ended())
            return false;
        const std::array<unsigned char, 3> opening{ DELIMITER, in.data()[in.pos], DELIMITER };
        out.put(opening.data(), opening.size());
        ++in.pos;
        return true;
    }
}

// Index of the first byte from in.pos on that ends the plain run, or in.len when none does.
std::size_t find_stop()
{
    if constexpr (!DOUBLE_BYTE) {
        const void* found = std::memchr(in.data() + in.pos, '&', in.len - in.pos);
        return found == nullptr
            ? in.len
            : static_cast<std::size_t>(static_cast<const unsigned char*>(found) - in.data());
    }
    std::size_t at = in.pos;
    while (at < in.len && !STOP_BYTES[in.data()[at]])
        ++at;
    return at;
}

// Bytes the plain variant's main loop copies and searches for "&" in one step: long enough
// that text with a reference every hundred bytes or so finds one in nearly every step.
constexpr std::size_t WINDOW = 128;

#if defined(__SSE2__) && !defined(SUITE_PORTABLE)
constexpr std::size_t CHUNK = sizeof(__m128i);
// copy_window takes it as two halves of four chunks, one 64-bit mask each.
static_assert(WINDOW % CHUNK == 0 && WINDOW / CHUNK == 8);

// Bit i of the result is set when byte i of the four chunks from `chunks` on is a "&".
std::uint64_t ampersand_bits(const __m128i* chunks)
{
    const __m128i ampersands = _mm_set1_epi8('&');
    auto bits = [&](std::size_t i) {
        // movemask sets the low 16 bits only.
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunks[i], ampersands)));
    };
    return (bits(0) | bits(1) << 16) | std::uint64_t{ bits(2) | bits(3) << 16 } << 32;
}

// Copies the WINDOW bytes from `from` on to `to`; returns the offset of the first "&" among
// them, or WINDOW when there is none.
std::size_t copy_window(const unsigned char* from, unsigned char* to)
{
    __m128i chunks[WINDOW / CHUNK];
    for (std::size_t i = 0; i < WINDOW / CHUNK; ++i) {
        chunks[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * CHUNK));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * CHUNK), chunks[i]);
    }
    if (const std::uint64_t low = ampersand_bits(&chunks[0]); low != 0)
        return static_cast<std::size_t>(std::countr_zero(low));
    // countr_zero of 0 is 64, so a "&" in neither half gives WINDOW.
    return 64 + static_cast<std::size_t>(std::countr_zero(ampersand_bits(&chunks[4])));
}
#else
// copy_window on machines without SSE2, and in a build with SUITE_PORTABLE, where it is
// checked against the SSE2 one: the same copy and search, through the library.
std::size_t copy_window(const unsigned char* from, unsigned char* to)
{
    std::memcpy(to, from, WINDOW);
    const void* found = std::memchr(from, '&', WINDOW);
    return found == nullptr
        ? WINDOW
        : static_cast<std::size_t>(static_cast<const unsigned char*>(found) - from);
}
#endif

// The plain variant's main loop, for speed. On text with a reference every hundred bytes or
// so, a library search and a copy for every plain run and the byte-by-byte recogniser for
// every reference took more than twice the instructions of this loop. Each step copies a
// whole window, the bytes after its first "&" included, and converts the well-formed
// reference found there on the spot; what was copied past the "&" is not committed, and the
// reference or the next step overwrites it. What the loop can't take, a "&" that does not
// start a well-formed reference and the last bytes of the block or of the output block's
// room, it leaves to the general code, which examines that "&" byte by byte.
void convert_in_windows()
{
    // What one step may read from `from` on and write from `to` on: the window, and a
    // reference whose "&" is the window's last byte.
    constexpr std::ptrdiff_t STEP_IN = WINDOW - 1 + MAX_PENDING;
    constexpr std::ptrdiff_t STEP_OUT = WINDOW - 1 + MAX_REFERENCE_OUT;
    static_assert(IN_SIZE > STEP_IN && OUT_SIZE > STEP_OUT);
    const unsigned char* from = in.data() + in.pos;
    const unsigned char* const from_end = in.data() + in.len;
    unsigned char* to = out.end();
    unsigned char* const to_end = to + out.room();
    while (from_end - from >= STEP_IN && to_end - to >= STEP_OUT) {
        // Holds while the loop runs: every byte before `from` is converted, and `to` is
        // where the next output byte goes.
        const std::size_t at = copy_window(from, to);
        from += at;
        to += at;
        if (at == WINDOW)
            continue;
        assert(from_end - from >= std::ptrdiff_t{ MAX_PENDING }
            && to_end - to >= std::ptrdiff_t{ MAX_REFERENCE_OUT });
        const std::size_t length = convert_whole_reference(from, to);
        if (length == 0)
            break;
        from += length;
    }
    in.pos = static_cast<std::size_t>(from - in.data());
    out.commit_to(to);
}

// The recogniser's Plain state: plain runs are copied whole, and each stop byte starts its
// reference or double-byte character. Whatever is cut off by the end of a block is finished
// after the next read, or, at the end of input, written as far as it got.
void convert_input()
{
    for (;;) {
        if (in.pos == in.len && !in.refill())
            return;
        // A terminal's output goes through put(), which writes each finished line at once.
        if (!DOUBLE_BYTE && !out.line_mode())
            convert_in_windows();
        const std::size_t stop = find_stop();
        out.put(in.data() + in.pos, stop - in.pos);
        in.pos = stop;
        if (stop == in.len)
            continue;
        const bool done = in.data()[stop] == '&' ? convert_reference() : convert_double_bytes();
        // A read that fails while an item is cut short ends the run before it: what came
        // before is written, and the item, not known in full, is not taken for plain text.
        if (!done && !in.refill() && in.error() != 0)
            return;
    }
}

} // namespace

int main(int /*argc*/, char** /*argv*/)
{
    guard_standard_descriptors();
    set_output_check_name(PROGRAM_NAME);
    // A lost write stops the run: nothing converted after it can reach the output.
    out.end_at_lost_write();
    constexpr std::string_view OPENING = "\\def\\CNSpreproc{";
    out.put(OPENING.data(), OPENING.size());
    out.put(BANNER.data(), BANNER.size());
    out.put_char('}');
    convert_input();
    if (in.error() != 0) {
        exit_program(1, [] {
            std::fprintf(stderr, "%s: read error: %s\n", PROGRAM_NAME, std::strerror(in.error()));
        });
    }
    exit_program(0);
}
