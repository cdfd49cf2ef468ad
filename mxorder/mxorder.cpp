// mxorder: check the mini-index stream of a typeset listing and sort each page group by key.
//
// Usage: mxorder <STREAM >SORTED (any arguments are ignored)
//
// The stream is a sequence of page groups: a page line "!PAGE", then the group's mini-index
// lines "+ ALPHA KEY REST". Each line is read in pieces of at most 99 characters. A group's
// lines are written in key order (equal keys keep their input order), each without its "+ ",
// followed by "\donewithpagePAGE". The key field is either "\C{TEXT}" (backslashes left out,
// "_" read as a blank) or "$\NAME $"; letters A to Z count as lower case.
//
// Exit status: 0 at the end of the input; 255 down to 243 when a line fails a check (the
// message, "!", a line feed and the line as read go to standard error, and nothing of that
// line's group is written); 1 when standard input can't be read or standard output can't be
// written.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "io.h"

namespace {

// Longest piece one read takes: a line buffer of 100 bytes less its terminating zero.
constexpr std::size_t LINE_PIECE = 99;
// Most characters after the "!" of a page line, its line feed included.
constexpr std::size_t PAGE_MAX = 11;
// Most characters in a key.
constexpr std::size_t KEY_MAX = 29;
// Most mini-index lines in one page group.
constexpr std::size_t GROUP_MAX = 300;

// The checks, in the order of the table below.
enum class Fault {
    NO_BANG,
    PAGE_TOO_LONG,
    NO_BLANK_AFTER_PLUS,
    NO_BLANK_AFTER_ALPHA,
    NO_BACKSLASH,
    NO_CONTROL_CODE,
    NO_LEFT_BRACE,
    NO_RIGHT_BRACE,
    KEY_TOO_LONG,
    ENTRY_TOO_LONG,
    TOO_MANY_LINES,
    NO_CUSTOM_BACKSLASH,
    NO_CUSTOM_SPACE,
    NO_CUSTOM_DOLLAR,
};

struct FaultText {
    const char* message;
    int status;
};

// Message and exit status of each check.
constexpr std::array<FaultText, 14> FAULT_TEXTS = { {
    { "missing '!'", 255 },
    { "page number too long", 254 },
    { "missing blank after +", 253 },
    { "missing blank after alpha", 252 },
    { "missing backslash", 251 },
    { "missing control code", 250 },
    { "missing left brace", 249 },
    { "missing right brace", 248 },
    { "key too long", 247 },
    { "entry too long", 246 },
    { "too many lines in group", 245 },
    { "missing custom backlash", 245 },
    { "missing custom space", 244 },
    { "missing custom dollarsign", 243 },
} };
static_assert(static_cast<std::size_t>(Fault::NO_CUSTOM_DOLLAR) + 1 == FAULT_TEXTS.size());

// One mini-index line of the current group.
struct Item {
    std::uint64_t key_head; // the key's first 8 bytes, zero-padded, as a big-endian number
    std::array<char, 30> key; // sort key, key_len bytes
    std::array<char, 100> entry; // text written out, entry_len bytes, its line feed last
    unsigned char key_len;
    unsigned char entry_len;
};
static_assert(sizeof Item::key > KEY_MAX);
// An entry is the line less its "+ " (and less any blanks left out), plus a line feed.
static_assert(sizeof Item::entry >= LINE_PIECE - 2 + 1);

void flush_output();

// Input read in bulk; lines are cut from it. Before each read the groups
// written so far go out, so a pipe or a terminal never waits for them.
InputBlock<1 << 16> in(STDIN_FILENO, flush_output);
// The current group's page text and a line feed, page_len bytes.
std::array<char, 24> page_buf;
std::size_t page_len = 0;
static_assert(sizeof page_buf >= PAGE_MAX + 1);
// Records of the current group's lines, in input order.
std::array<Item, GROUP_MAX> items;
// Where the checks of a line beyond the group limit run, so that nothing is stored past items.
Item scratch;
// The current group's records in key order.
std::array<const Item*, GROUP_MAX> sorted;
// Number of lines in the current group.
std::size_t group_lines = 0;

constexpr std::string_view DONE_PREFIX = "\\donewithpage";

// Ends the program on a failed check: what earlier groups wrote goes out first, then the
// message and the line as read.
[[noreturn]] void fail(Fault fault, std::string_view line)
{
    const FaultText& text = FAULT_TEXTS[static_cast<std::size_t>(fault)];
    exit_program(text.status, [&] {
        std::fprintf(stderr, "%s!\n", text.message);
        std::fwrite(line.data(), 1, line.size(), stderr);
    });
}

// Ends the program when standard input can't be read, which must not pass for its end.
[[noreturn]] void read_failed(int error)
{
    exit_program(
        1, [&] { std::fprintf(stderr, "mxorder: read error: %s\n", std::strerror(error)); });
}

void flush_output()
{
    standard_output.flush();
}

// The line being checked, as the block reader's line cutter copies it.
std::array<char, LINE_PIECE + 1> line_buf;

// Takes the next line, or its first LINE_PIECE characters when it is longer (the rest is the
// next line). The view lasts until the next call. False at the end of the input.
bool read_line(std::string_view& line)
{
    const std::size_t length = cut_line(in, line_buf.data(), line_buf.size());
    if (in.error() != 0)
        read_failed(in.error());
    line = std::string_view(line_buf.data(), length);
    return length != 0;
}

// Starts a group with the page line `line`.
void take_page_line(std::string_view line)
{
    if (line[0] != '!')
        fail(Fault::NO_BANG, line);
    std::string_view page = line.substr(1);
    if (page.size() > PAGE_MAX)
        fail(Fault::PAGE_TOO_LONG, line);
    if (!page.empty() && page.back() == '\n')
        page.remove_suffix(1);
    std::memcpy(page_buf.data(), page.data(), page.size());
    page_buf[page.size()] = '\n';
    page_len = page.size() + 1;
    group_lines = 0;
}

constexpr char fold_case(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Adds a character to the key under construction; past KEY_MAX it is only counted, so the
// length check can come after the form checks without storing beyond the key.
void add_key_char(Item& item, std::size_t& key_len, char c)
{
    if (key_len < KEY_MAX)
        item.key[key_len] = c;
    ++key_len;
}

// Walks the key field of `line` from `at` into item's key; returns its length.
std::size_t take_key(std::string_view line, std::size_t at, Item& item)
{
    std::size_t key_len = 0;
    const std::size_t end = line.size();
    if (at < end && line[at] == '$') {
        if (at + 1 >= end || line[at + 1] != '\\')
            fail(Fault::NO_CUSTOM_BACKSLASH, line);
        at += 2;
        while (at < end && line[at] != ' ')
            add_key_char(item, key_len, fold_case(line[at++]));
        if (at == end)
            fail(Fault::NO_CUSTOM_SPACE, line);
        if (at + 1 >= end || line[at + 1] != '$')
            fail(Fault::NO_CUSTOM_DOLLAR, line);
        return key_len;
    }
    if (at >= end || line[at] != '\\')
        fail(Fault::NO_BACKSLASH, line);
    if (at + 1 >= end)
        fail(Fault::NO_CONTROL_CODE, line);
    if (at + 2 >= end || line[at + 2] != '{')
        fail(Fault::NO_LEFT_BRACE, line);
    for (at += 3; at < end && line[at] != '}'; ++at) {
        const char c = line[at];
        if (c != '\\')
            add_key_char(item, key_len, c == '_' ? ' ' : fold_case(c));
    }
    if (at == end)
        fail(Fault::NO_RIGHT_BRACE, line);
    return key_len;
}

// The first bytes of a key as a number that orders as the bytes do; a key shorter than that
// counts as padded with zero bytes, so equal heads leave the order to the whole keys.
std::uint64_t key_head(const Item& item)
{
    std::array<unsigned char, 8> bytes{};
    std::memcpy(bytes.data(), item.key.data(), std::min<std::size_t>(item.key_len, bytes.size()));
    std::uint64_t head = 0;
    for (const unsigned char byte : bytes)
        head = head << 8 | byte;
    return head;
}

// Byte-wise order of two keys, a shorter key first when it begins the longer one.
int compare_keys(const Item& a, const Item& b)
{
    if (a.key_head != b.key_head)
        return a.key_head < b.key_head ? -1 : 1;
    const int order = std::memcmp(a.key.data(), b.key.data(), std::min(a.key_len, b.key_len));
    return order != 0 ? order : a.key_len - b.key_len;
}

// Checks the mini-index line `line`, stores it and puts it in key order behind equal keys.
void take_index_line(std::string_view line)
{
    if (line.size() < 2 || line[1] != ' ')
        fail(Fault::NO_BLANK_AFTER_PLUS, line);
    Item& item = group_lines < GROUP_MAX ? items[group_lines] : scratch;

    // The alpha field, with the blanks inside double quotes left out of the entry.
    std::size_t at = 2;
    std::size_t entry_len = 0;
    bool quoted = false;
    for (;;) {
        if (at >= line.size())
            fail(Fault::NO_BLANK_AFTER_ALPHA, line);
        char c = line[at];
        if (c == ' ') {
            if (!quoted)
                break;
            if (++at >= line.size())
                continue;
            c = line[at];
            if (c == ' ') {
                ++at;
                continue;
            }
        }
        if (c == '"')
            quoted = !quoted;
        item.entry[entry_len++] = c;
        ++at;
    }

    const std::size_t key_len = take_key(line, at + 1, item);
    if (key_len > KEY_MAX)
        fail(Fault::KEY_TOO_LONG, line);
    if (line.size() == LINE_PIECE)
        fail(Fault::ENTRY_TOO_LONG, line);
    if (group_lines == GROUP_MAX)
        fail(Fault::TOO_MANY_LINES, line);

    // The separating blank and the rest; a last line without a line feed keeps every
    // character and gets its line feed for the output.
    const std::string_view rest = line.substr(at);
    std::memcpy(item.entry.data() + entry_len, rest.data(), rest.size());
    entry_len += rest.size();
    if (line.back() != '\n')
        item.entry[entry_len++] = '\n';
    item.entry_len = static_cast<unsigned char>(entry_len);
    item.key_len = static_cast<unsigned char>(key_len);
    item.key_head = key_head(item);

    // Behind the last key that is less or equal, found by halving.
    std::size_t low = 0;
    std::size_t high = group_lines;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (compare_keys(item, *sorted[middle]) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    std::copy_backward(
        sorted.begin() + low, sorted.begin() + group_lines, sorted.begin() + group_lines + 1);
    sorted[low] = &item;
    ++group_lines;
}

// Writes the current group in key order and its closing line; stops at a lost write.
void write_group()
{
    for (std::size_t i = 0; i < group_lines; ++i)
        standard_output.put(sorted[i]->entry.data(), sorted[i]->entry_len);
    standard_output.put(DONE_PREFIX.data(), DONE_PREFIX.size());
    standard_output.put(page_buf.data(), page_len);
    if (standard_output.error() != 0)
        exit_program(0);
}

} // namespace

int main(int /*argc*/, char** /*argv*/)
{
    guard_standard_descriptors();
    set_output_check_name("mxorder");

    std::string_view line;
    if (!read_line(line))
        exit_program(0);
    for (;;) {
        take_page_line(line);
        bool more = false;
        while ((more = read_line(line)) && line[0] == '+')
            take_index_line(line);
        write_group();
        if (!more)
            exit_program(0);
    }
}
