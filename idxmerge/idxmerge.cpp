// idxmerge: merge the indexes of several typeset listings into one master index.
//
// Usage: idxmerge LISTING...
//
// For each LISTING, in the order given, reads the title from its "\def\title{...}" line,
// then the entries of its index file, named by replacing the last three characters of
// LISTING with "idx". Entries with equal keys are merged (their references stay in reading
// order), the entries are sorted by the index's own collating sequence, and the master
// index is written to standard output as macro text. Faults in the input are reported on
// standard error and the faulty part is skipped; a faulty index line abandons the rest of
// its file.
//
// Exit status: 0 once the master index is written, whatever was reported; 255 when the
// string store can't grow, 254 when a node store can't grow; 1 when standard output
// can't be written.
//
// Two threads share the work where they can: a helper reads the later half of the
// listings (HelperReader), and the master index is written on a thread of its own while
// the final merge goes on (Writer). The result is the same as with one thread, which is
// what runs where no second one can be started. Who may use the standard streams, when:
// - While the listings are read, only the main thread writes to standard error; the
//   helper gathers its messages, and main writes them once it has joined the helper.
// - While the writer thread runs, it alone writes: the master index, into `output`, and
//   its "unknown format" messages to standard error. The merge on the main thread writes
//   nothing until it has joined the writer.
// - Everything else, the first and last lines of the index, the report of a lost write
//   and every ending of the run, is the main thread's. Only the main thread ends the run.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include "collate.h"
#include "io.h"

namespace {

// One line of an entry's references.
struct RefNode {
    // "\unskip, {\sc TITLE}~", the listing's title as it leads a group of references, on
    // an entry's first line only
    const char* title_part;
    const char* text; // the reference text of the line
    RefNode* next; // the next older reference of the entry
};

// An entry of the entry list. Entries and references are records of their own, so that
// only entries carry the comparison data.
struct EntryNode {
    const char* key; // "  {foo}": the style pair, a brace and the balanced text
    RefNode* refs; // the entry's references, newest first
    EntryNode* next; // the next entry
    // The first weights of the key packed into two integers (collation::pack_order),
    // which settle most comparisons without reading the key.
    collation::order_key order;
};

constexpr std::size_t STRING_BLOCK_SIZE = 8192;
constexpr std::size_t NODE_BLOCK_COUNT = 340;
constexpr int LINE_SIZE = 100; // one read takes at most 99 characters and a zero
constexpr std::size_t KEY_SIZE = 128;
constexpr std::size_t TITLE_SIZE = 128;
constexpr std::string_view TITLE_PREFIX = "\\def\\title{";
constexpr std::string_view ENTRY_PREFIX = "\\I";
// What the master index writes around a listing's title.
constexpr std::string_view TITLE_PART_START = "\\unskip, {\\sc ";
constexpr std::string_view TITLE_PART_END = "}~";

// The longest key is its style pair, the brace and the rest of a 99-character line after
// "\I" and the brace; the longest title is what follows the prefix in one read.
static_assert(KEY_SIZE > 2 + 1 + (LINE_SIZE - 1 - 5));
static_assert(TITLE_SIZE > LINE_SIZE - 1 - TITLE_PREFIX.size());

// Sentinels of the circular entry list: list_head sorts below every entry and closes the
// list; end_sentinel sorts above every entry and closes the runs of the merge sort.
EntryNode list_head{ "  {", nullptr, nullptr, collation::ORDER_LOWEST };
EntryNode end_sentinel{ "  {\200}", nullptr, nullptr, collation::ORDER_HIGHEST };

// A node store: the next free record of the current block, and one past its end.
template <class T> struct NodeStore {
    T* next = nullptr;
    T* end = nullptr;
};

// Everything a thread reads listings with: its stores, its line buffers, the file it reads
// and its part of the entry list. Each reading thread has a Reader of its own, so the two
// share nothing while they read.
//
// The main thread's reader writes its messages to standard error, and a store that can't
// grow ends the run. The helper's reader gathers its messages in a text of its own, and
// when that text or a store can't grow it gives up: it takes back the listing it was
// reading, entries and messages, as if it had never begun it, and reads no more. The main
// thread then reads that listing and the rest itself.
class Reader {
public:
    // `head` leads the reader's part of the list; `gathers` says whether its messages are
    // gathered (the helper) or written to standard error (the main thread).
    constexpr Reader(EntryNode* head, bool gathers)
        : head_(head)
        , tail_(head)
        , gathers_(gathers)
    {
    }

    // Reads the title of the listing `name`, then its index file, whose name replaces the
    // last three characters of `name` for the while. False when the reader gave up.
    bool read_listing(char* name);

    // The reader's entries follow `head`, up to last() (which is `head` when none).
    EntryNode* last() const { return tail_; }
    std::size_t entry_count() const { return entry_count_; }
    // Adds the entries of `other`, which follow its head, to the end of this reader's part.
    void append(const Reader& other)
    {
        if (other.tail_ != other.head_) {
            tail_->next = other.head_->next;
            tail_ = other.tail_;
        }
        entry_count_ += other.entry_count_;
    }
    // The gathered messages, and their length.
    const char* text() const { return text_; }
    std::size_t text_length() const { return text_length_; }

private:
    [[gnu::format(printf, 2, 3)]] void report(const char* format, ...);
    [[gnu::format(printf, 2, 0)]] bool gather(const char* format, std::va_list args);
    std::nullptr_t out_of_room(const char* message, int status);
    std::size_t cut_huge_string(char* s);
    const char* save_string(char* s, std::size_t n);
    template <class T> T* new_node(NodeStore<T>& store);
    bool read_line();
    std::string_view line_text() const;
    bool read_title(const char* name);
    bool read_continuation(const char* name);
    std::size_t parse_entry_line(const char* name);
    void read_index(const char* name);
    int open_file(const char* name);
    // read_listing's work, before a reader that gave up takes it back.
    void read_files(char* name);

    // First free byte of the current string block, and one past its end.
    char* string_next_ = nullptr;
    char* string_end_ = nullptr;
    NodeStore<EntryNode> entry_store_;
    NodeStore<RefNode> ref_store_;
    // The reader's part of the entry list: the entries after head_, up to tail_.
    EntryNode* head_;
    EntryNode* tail_;
    std::size_t entry_count_ = 0;
    // The file being read, a block at a time.
    InputBlock<65536> in_{ -1 };
    // One line of input, or the first 99 characters of a longer line.
    std::array<char, LINE_SIZE> line_buf_{};
    // The key of the entry being read, and its length.
    std::array<char, KEY_SIZE> key_buf_{};
    std::size_t key_length_ = 0;
    // The title of the current listing.
    std::array<char, TITLE_SIZE> title_buf_{};
    // Whether messages are gathered (the helper) rather than written to standard error.
    bool gathers_;
    // The gathered messages (malloc'ed), their length and the room they have.
    char* text_ = nullptr;
    std::size_t text_length_ = 0;
    std::size_t text_room_ = 0;
    // Set when the helper's reader can't go on; the reading functions then return at once.
    bool given_up_ = false;
};

void Reader::report(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    if (!gathers_)
        std::vfprintf(stderr, format, args);
    else if (!given_up_)
        given_up_ = !gather(format, args);
    va_end(args);
}

// Adds a message to the gathered text; false when the text can't grow.
bool Reader::gather(const char* format, std::va_list args)
{
    std::va_list again;
    va_copy(again, args);
    const int length
        = std::vsnprintf(text_ + text_length_, text_room_ - text_length_, format, args);
    bool fits = length >= 0;
    const std::size_t needed = text_length_ + static_cast<std::size_t>(fits ? length : 0) + 1;
    if (fits && needed > text_room_) {
        // The message was cut: grow the text and format it again.
        const std::size_t room = std::max(needed, 2 * text_room_ + 4096);
        char* const grown = static_cast<char*>(std::realloc(text_, room));
        fits = grown != nullptr;
        if (fits) {
            text_ = grown;
            text_room_ = room;
            std::vsnprintf(text_ + text_length_, text_room_ - text_length_, format, again);
        }
    }
    va_end(again);
    if (fits)
        text_length_ += static_cast<std::size_t>(length);
    return fits;
}

// A store can't grow. The main thread's reader writes `message` and ends the run with
// `status` there and then, whatever the helper is doing: the helper's work would only be
// written after the main thread's, and the helper may be waiting for ever (in the open of a
// FIFO nobody writes). The helper's reader gives up instead, and gets a null record.
std::nullptr_t Reader::out_of_room(const char* message, int status)
{
    if (gathers_) {
        given_up_ = true;
        return nullptr;
    }
    std::fputs(message, stderr);
    exit_program(status);
}

// Cuts `s`, too long for a string block, to the longest string that fits, with a message;
// returns its new length. Out of line: only a string longer than a block reaches it.
[[gnu::noinline]] std::size_t Reader::cut_huge_string(char* s)
{
    report("idxmerge: Huge string `%.20s...' will be truncated!\n", s);
    s[STRING_BLOCK_SIZE - 1] = '\0';
    return STRING_BLOCK_SIZE - 1;
}

// Copies `s`, of `n` characters, into the string store; a string too long for one block
// is cut to fit. Null when the store can't grow and the reader gave up.
const char* Reader::save_string(char* s, std::size_t n)
{
    assert(s[n] == '\0');
    if (n > STRING_BLOCK_SIZE - 1)
        n = cut_huge_string(s);
    if (string_next_ == nullptr || static_cast<std::size_t>(string_end_ - string_next_) <= n + 1) {
        string_next_ = static_cast<char*>(std::malloc(STRING_BLOCK_SIZE));
        if (string_next_ == nullptr)
            return out_of_room("idxmerge: Not enough room for strings!\n", 255);
        string_end_ = string_next_ + STRING_BLOCK_SIZE;
    }
    char* stored = string_next_;
    // strcpy, although the length is known: for memcpy of a length it can bound, the
    // compiler emits an inline "rep movs", whose start-up costs more than copying the
    // short strings of an index. s[n] is the zero that ends the copy.
    std::strcpy(stored, s);
    string_next_ += n + 1;
    return stored;
}

// Returns a record with every field null, from `store`; null when the store can't grow and
// the reader gave up.
template <class T> T* Reader::new_node(NodeStore<T>& store)
{
    if (store.next == store.end) {
        store.next = static_cast<T*>(std::calloc(NODE_BLOCK_COUNT, sizeof(T)));
        if (store.next == nullptr)
            return out_of_room("idxmerge: Not enough room for nodes!\n", 254);
        store.end = store.next + NODE_BLOCK_COUNT;
    }
    return store.next++;
}

// Reads the next line into line_buf_: the line with its newline, or its first 99
// characters, then a zero. False at the end of the file or when a read fails on the way,
// as fgets does.
bool Reader::read_line()
{
    return cut_line(in_, line_buf_.data(), LINE_SIZE) != 0;
}

// The text in line_buf_, up to its terminating zero.
std::string_view Reader::line_text() const
{
    return { line_buf_.data(), std::strlen(line_buf_.data()) };
}

// Reads the listing's title into title_buf_ (empty when there is none); false when the
// file can't be read.
bool Reader::read_title(const char* name)
{
    while (read_line()) {
        const std::string_view text = line_text();
        if (!text.starts_with(TITLE_PREFIX))
            continue;
        std::string_view title = text.substr(TITLE_PREFIX.size());
        title = title.substr(0, title.find('}'));
        title.copy(title_buf_.data(), title.size());
        title_buf_[title.size()] = '\0';
        return true;
    }
    if (in_.error() != 0) {
        report("idxmerge: Couldn't read file %s!\n", name);
        return false;
    }
    report("idxmerge: (no title found in file %s)\n", name);
    title_buf_[0] = '\0';
    return true;
}

// Reads the next line of an entry that goes on; false (with its message) when the file
// ends first.
bool Reader::read_continuation(const char* name)
{
    if (read_line())
        return true;
    if (in_.error() != 0)
        report("idxmerge: Couldn't read file %s!\n", name);
    else
        report("idxmerge: File %s ended in middle of entry for %s!\n", name, key_buf_.data());
    return false;
}

// Parses the index line in line_buf_ up to its references: fills key_buf_ and returns the
// index where the reference text begins, or 0 (after the message) when the line is faulty.
std::size_t Reader::parse_entry_line(const char* name)
{
    const std::string_view text = line_text();
    if (text.size() < 5 || text[4] != '{') {
        report("idxmerge: missing brace in file %s: `%.20s...'\n", name, line_buf_.data());
        return 0;
    }
    std::size_t k = 0;
    key_buf_[k++] = text[2];
    key_buf_[k++] = text[3];
    key_buf_[k++] = '{';
    std::size_t at = 5;
    // Every brace counts, escaped or not.
    for (int depth = 1; depth > 0;) {
        if (at == text.size()) {
            report("idxmerge: unbalanced entry in file %s: `%.20s...'\n", name, line_buf_.data());
            return 0;
        }
        const char c = text[at++];
        key_buf_[k++] = c;
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
    }
    key_buf_[k] = '\0';
    key_length_ = k;
    if (at == text.size() || text[at] != ',') {
        report("idxmerge: missing comma in file %s: `%.20s...'\n", name, line_buf_.data());
        return 0;
    }
    if (at + 1 == text.size() || text[at + 1] != ' ') {
        report("idxmerge: missing space in file %s: `%.20s...'\n", name, line_buf_.data());
        return 0;
    }
    return at + 2;
}

// Reads every entry of an index file onto the entry list; a faulty line abandons the rest
// of the file, keeping the entries finished before it. A reader that gives up stops at
// once (a null record).
void Reader::read_index(const char* name)
{
    // One stored copy of the title, as the output writes it, serves every entry.
    std::array<char, TITLE_PART_START.size() + TITLE_SIZE + TITLE_PART_END.size()> part;
    const std::size_t title_length = std::strlen(title_buf_.data());
    std::size_t length = TITLE_PART_START.copy(part.data(), TITLE_PART_START.size());
    length += std::string_view(title_buf_.data(), title_length).copy(&part[length], title_length);
    length += TITLE_PART_END.copy(&part[length], TITLE_PART_END.size());
    part[length] = '\0';
    const char* const title_part = save_string(part.data(), length);
    if (title_part == nullptr)
        return;
    while (!given_up_ && read_line()) {
        if (line_buf_[0] != ENTRY_PREFIX[0] || line_buf_[1] != ENTRY_PREFIX[1]) {
            if (line_buf_[0] != '\n')
                report("idxmerge: couldn't deal with `%.10s...' in file %s!\n", line_buf_.data(),
                    name);
            continue;
        }
        std::size_t at = parse_entry_line(name);
        RefNode* ref = at == 0 ? nullptr : new_node(ref_store_);
        if (ref == nullptr)
            return;
        ref->title_part = title_part;
        // Each line of the entry gives one reference node, up to the line with the ".".
        for (;;) {
            const std::size_t stop = at + std::strcspn(&line_buf_[at], ".\n");
            const bool finished = line_buf_[stop] == '.';
            line_buf_[stop] = '\0';
            ref->text = save_string(&line_buf_[at], stop - at);
            if (ref->text == nullptr)
                return;
            if (finished)
                break;
            RefNode* newer = new_node(ref_store_);
            if (newer == nullptr)
                return;
            newer->next = ref;
            ref = newer;
            if (!read_continuation(name))
                return;
            at = 0;
        }
        EntryNode* entry = new_node(entry_store_);
        if (entry == nullptr)
            return;
        entry->key = save_string(key_buf_.data(), key_length_);
        if (entry->key == nullptr)
            return;
        entry->order = collation::pack_order(key_buf_.data());
        entry->refs = ref;
        tail_->next = entry;
        tail_ = entry;
        ++entry_count_;
    }
    if (in_.error() != 0)
        report("idxmerge: Couldn't read file %s!\n", name);
}

// Opens `name` for reading into in_; returns its descriptor, or -1 (with the message).
int Reader::open_file(const char* name)
{
    const int fd = open(name, O_RDONLY);
    if (fd < 0)
        report("idxmerge: Couldn't open file %s for reading!\n", name);
    else
        in_.start(fd);
    return fd;
}

void Reader::read_files(char* name)
{
    int fd = open_file(name);
    if (fd < 0)
        return;
    const bool readable = read_title(name);
    close(fd);
    if (!readable)
        return;
    const std::size_t length = std::strlen(name);
    if (length < 3) {
        report("idxmerge: can't form an index file name from %s!\n", name);
        return;
    }
    // The name is put back afterwards, for the main thread to read the listing again when
    // the helper gave it up.
    std::array<char, 3> kept{};
    std::memcpy(kept.data(), name + length - 3, kept.size());
    std::memcpy(name + length - 3, "idx", 3); // NOLINT(bugprone-not-null-terminated-result)
    fd = open_file(name);
    if (fd >= 0) {
        read_index(name);
        close(fd);
    }
    std::memcpy(name + length - 3, kept.data(), kept.size());
}

bool Reader::read_listing(char* name)
{
    // What the reader takes back to when it gives up.
    EntryNode* const tail = tail_;
    const std::size_t entry_count = entry_count_;
    const std::size_t text_length = text_length_;
    read_files(name);
    if (!given_up_)
        return true;
    tail_ = tail;
    entry_count_ = entry_count;
    text_length_ = text_length;
    return false;
}

// Waits until `semaphore` can be taken, and takes it.
void acquire(sem_t& semaphore)
{
    while (sem_wait(&semaphore) != 0) {
        // only a signal interrupts the wait
    }
}

// The helper thread: it reads the later half of the listings while the main thread reads
// the earlier half, each with a Reader of its own. Its messages are gathered and written
// after the main thread's, its part of the list goes after the main thread's, and the
// listings it gave up the main thread reads after that. So entries and messages stand in
// command-line order, as if one thread had read every listing. (Threads are POSIX threads:
// the program needs no C++ run-time library, whose pages would count in its memory.)
//
// The helper hands its results over once, when it ends: the main thread touches nothing
// of the helper's before it has joined it. The helper never ends the run itself; when the
// main thread ends it early (its stores ran out), the helper may still be reading, so
// nothing the helper uses may have a destructor that runs at the exit, nor be a stdio
// stream, which the exit flushes: it reads through its own block reader.
class HelperReader {
public:
    // Starts reading the `count` listings from `names` on; false when no thread starts.
    bool start(char** names, int count)
    {
        names_ = names;
        count_ = count;
        started_ = pthread_create(&thread_, nullptr, run, this) == 0;
        return started_;
    }
    // Waits for the helper to end, then writes its messages, adds its entries to `main`'s
    // and reads with `main` the listings the helper did not finish.
    void finish(Reader& main)
    {
        // Once only: the helper's results are handed over by its end, which this join waits
        // for, and nothing of them is touched before it.
        assert(started_);
        [[maybe_unused]] const int joined = pthread_join(thread_, nullptr);
        assert(joined == 0);
        started_ = false;
        if (reader_.text_length() != 0)
            std::fwrite(reader_.text(), 1, reader_.text_length(), stderr);
        main.append(reader_);
        for (int i = done_; i < count_; ++i)
            main.read_listing(names_[i]);
    }

private:
    static void* run(void* self)
    {
        static_cast<HelperReader*>(self)->read();
        return nullptr;
    }
    void read()
    {
        while (done_ < count_ && reader_.read_listing(names_[done_]))
            ++done_;
    }

    char** names_ = nullptr;
    int count_ = 0;
    int done_ = 0; // the listings read
    EntryNode head_{}; // its `next` is the first entry the helper read
    Reader reader_{ &head_, true };
    pthread_t thread_{};
    bool started_ = false;
};

static_assert(std::is_trivially_destructible_v<HelperReader>);

HelperReader helper;
// The main thread's reader; its part of the list follows list_head.
Reader reader{ &list_head, false };

// The master index, gathered a block at a time and written straight to standard output.
// The writer thread writes it while the main thread goes on, so a failed write can't end
// the program there: the block holds the error, and main reports it at the end.
OutputBlock<65536, char> output;

void put_char(char c)
{
    output.put_char(c);
}

// Copies the stored string `text`, up to its terminating zero. No stored string is longer
// than a string block, so room for a block holds it, and stpcpy copies it many bytes at a
// time.
void put_text(const char* text)
{
    output.reserve(STRING_BLOCK_SIZE);
    assert(std::strlen(text) < output.room());
    output.commit_to(stpcpy(output.end(), text));
}

// Writes the key from its brace on, each underscore escaped. One pass over the text,
// without measuring it first: keys are short. The loop keeps its place in a local pointer,
// which the byte stores can't be taken to change.
void write_key(const char* key)
{
    char* out = output.end();
    // Room for two bytes, an underscore and its escape, is left before the end.
    char* last = out + output.room() - 1;
    for (const char* text = key + 2;; ++text) {
        const char c = *text;
        if (c == '\0')
            break;
        if (out >= last) {
            output.commit_to(out);
            output.flush();
            out = output.end();
            last = out + output.room() - 1;
        }
        if (c == '_')
            *out++ = '\\';
        *out++ = c;
    }
    output.commit_to(out);
}

// Writes a "\$" key as math: the text inside its braces, underscores as "x".
void write_math_key(const char* key)
{
    put_text("$\\");
    for (const char* c = key + 3; *c != '\0' && *c != '}'; ++c)
        put_char(*c == '_' ? 'x' : *c);
    put_char('$');
}

// Writes an entry's references in reading order, each listing's group led by its title.
void write_refs(EntryNode* entry)
{
    RefNode* in_order = nullptr;
    for (RefNode* r = entry->refs; r != nullptr;) {
        __builtin_prefetch(r->text); // wanted in the second walk
        RefNode* older = r->next;
        r->next = in_order;
        in_order = r;
        r = older;
    }
    entry->refs = in_order;
    for (RefNode* r = in_order; r != nullptr; r = r->next) {
        if (r->title_part != nullptr)
            put_text(r->title_part);
        put_text(r->text);
        if (r->next != nullptr)
            put_char('\n');
    }
    put_text(".\n");
}

// Writes one entry of the master index: its key, then its references in reading order.
void write_entry(EntryNode* entry)
{
    constexpr std::string_view ESCAPED_STYLES = "&.9\\|";
    const char* key = entry->key;
    put_text("\\I");
    bool known = false;
    if (key[0] == ' ') {
        known = key[1] == ' ';
    } else if (key[0] == '\\' && key[1] == '$') {
        write_math_key(key);
        write_refs(entry);
        return;
    } else if (key[0] == '\\' && ESCAPED_STYLES.find(key[1]) != std::string_view::npos) {
        put_char('\\');
        put_char(key[1]);
        known = true;
    }
    if (!known)
        std::fprintf(stderr, "idxmerge: `%s' has unknown format!\n", key);
    write_key(key);
    write_refs(entry);
}

// compare_entries for two entries whose prefixes tie, out of line, so that the fast path
// stays small where it is inlined.
[[gnu::noinline]] int compare_tied(const EntryNode* a, const EntryNode* b)
{
    if (a == b)
        return 0;
    if (a == &list_head || b == &end_sentinel)
        return -1;
    if (b == &list_head || a == &end_sentinel)
        return 1;
    return collation::compare_keys_quick(a->key, b->key);
}

// Negative when a sorts first, zero for equal keys, positive when b sorts first. The two
// sentinels are known by themselves, not by their keys, so every entry lies between them.
inline int compare_entries(const EntryNode* a, const EntryNode* b)
{
    // Fast path, for most comparisons: differing prefixes give the sign of the full
    // comparison (collate.h says why), and the sentinels' prefixes bound every entry's.
    if (a->order != b->order) {
        const int order = a->order < b->order ? -1 : 1;
        assert(a == &list_head || b == &list_head || a == &end_sentinel || b == &end_sentinel
            || (order < 0) == (collation::compare_keys(a->key, b->key) < 0));
        return order;
    }
    return compare_tied(a, b);
}

// Puts b's references in front of a's (both newest first), so that in reading order a's
// come first; b then leaves the list.
void merge_refs(EntryNode* a, EntryNode* b)
{
    RefNode* oldest = b->refs;
    while (oldest->next != nullptr)
        oldest = oldest->next;
    oldest->next = a->refs;
    a->refs = b->refs;
}

// A run of the merge sort: entries from `first` to `last` in strictly increasing order
// (equal ones already merged), linked through `next`, the last one's `next` being
// end_sentinel. It holds 2^`level` of the natural runs of the list, merged.
struct Run {
    EntryNode* first;
    EntryNode* last;
    unsigned level;
};

// Takes the natural run that starts at `first` off the list: the stretch in which every
// entry sorts after the one before it, equal neighbours merged into the earlier one on the
// way. It ends before the first entry that sorts below its predecessor, or at list_head,
// which sorts below every entry. `rest` receives the node that followed it, and `taken`
// grows by the number of entries taken, merged ones included.
Run take_run(EntryNode* first, EntryNode*& rest, std::size_t& taken)
{
    EntryNode* last = first;
    ++taken;
    for (;;) {
        EntryNode* const following = last->next;
        const int order = compare_entries(last, following);
        if (order > 0)
            break;
        ++taken;
        if (order < 0) {
            last = following;
        } else {
            merge_refs(last, following);
            last->next = following->next;
        }
    }
    rest = last->next;
    last->next = &end_sentinel;
    return { first, last, 0 };
}

// Start fetching the two nodes after `n`, and the key of `n` (wanted when the prefixes
// tie), while `n` is compared. A prefetch is a hint that never faults, even of a null
// pointer; only the load of the second node's address needs a node that is not
// end_sentinel, whose `next` is null.
void fetch_ahead(const EntryNode* n)
{
    __builtin_prefetch(n->next);
    __builtin_prefetch(n->key);
    if (n != &end_sentinel && n->next != &end_sentinel)
        __builtin_prefetch(n->next->next);
}

// Merges two runs that stood side by side in the list, `left` before `right`. The merge
// is stable, and an entry of `right` equal to one of `left` is merged into it, so the
// node that stays is the one that was read first. end_sentinel sorts above every entry,
// so a run that is used up never wins a comparison; both used up compare equal and end
// the merge.
Run merge_runs(const Run& left, const Run& right)
{
    EntryNode* first = nullptr;
    EntryNode** link = &first; // where the next node taken is linked in
    EntryNode* last = nullptr;
    // The first entry of each run not yet taken; end_sentinel once the run is used up.
    EntryNode* from_left = left.first;
    EntryNode* from_right = right.first;
    for (;;) {
        const int order = compare_entries(from_left, from_right);
        if (order < 0) {
            *link = last = from_left;
            from_left = from_left->next;
            fetch_ahead(from_left);
        } else if (order > 0) {
            *link = last = from_right;
            from_right = from_right->next;
            fetch_ahead(from_right);
        } else {
            if (from_left == &end_sentinel)
                break;
            merge_refs(from_left, from_right);
            from_right = from_right->next;
            continue;
        }
        link = &last->next;
    }
    // The last node taken was the last of its run, so it still leads to end_sentinel.
    assert(last != nullptr && last->next == &end_sentinel);
    return { first, last, left.level + 1 };
}

// The sort works in two stages. The list is cut into chunks: stretches of whole natural
// runs, each of at least a chunk size of entries but the last. Each chunk is sorted on its own
// by sort_chunk, while its nodes, read close together, are still in the cache. Then one
// merge of all the chunks at once, through a tournament, writes the master index: it
// takes each node once, where merging the chunks pairwise would walk the whole list once
// per level, waiting on scattered nodes. Which runs are merged when does not change the
// result: every merge joins neighbours, keeps the earlier of equal entries and their
// references in reading order.
constexpr std::size_t MAX_CHUNKS = 1024;
constexpr std::size_t MIN_CHUNK_SIZE = 16384;

// Sorts the chunk of at least `size` entries that starts at `first`, merging equal
// entries, and returns its first entry; its last leads to end_sentinel. `rest` receives
// the node that followed it. A natural merge sort that merges the runs like a binary
// counter counts, so that neighbouring runs of about equal size are merged as soon as
// both exist.
EntryNode* sort_chunk(EntryNode* first, EntryNode*& rest, std::size_t size)
{
    // The runs taken and not yet merged into a bigger one, in list order. Their levels
    // decrease strictly from the bottom up (a new run is merged with the one below while
    // the levels are equal), so a run at index i holds at least 2^(depth-1-i) natural runs
    // and 64 of them are more than any list can fill.
    std::array<Run, 64> pending;
    std::size_t depth = 0;
    std::size_t taken = 0;
    rest = first;
    while (rest != &list_head && taken < size) {
        Run run = take_run(rest, rest, taken);
        while (depth > 0 && pending[depth - 1].level == run.level)
            run = merge_runs(pending[--depth], run);
        assert(depth == 0 || pending[depth - 1].level > run.level);
        assert(depth < pending.size());
        pending[depth++] = run;
    }
    assert(depth > 0);
    Run sorted = pending[--depth];
    for (; depth > 0; --depth)
        sorted = merge_runs(pending[depth - 1], sorted);
    return sorted.first;
}

// The tournament that merges the sorted chunks: a tree of matches whose leaves are the
// chunks' first entries not yet taken (end_sentinel for a chunk used up). Node i has the
// children 2i and 2i+1; the leaves are the nodes count_ to 2*count_-1, and loser_[i] is
// the chunk that lost the match at node i. Taking the winner's entry replays only the
// matches on its way to the root.
class Tournament {
public:
    // Adds the sorted chunk that `first` leads, after the chunks added before it.
    void add(EntryNode* first)
    {
        assert(count_ < MAX_CHUNKS);
        head_[count_++] = first;
    }
    bool empty() const { return count_ == 0; }
    // Takes the first of all the chunks' entries off its chunk and returns it; end_sentinel
    // once every chunk is used up. Of equal entries, the earliest chunk's comes first.
    EntryNode* take()
    {
        // The matches of the last entry taken are replayed only now, when the caller has
        // dealt with that entry and the chunk's new head has come in.
        winner_ = started_ ? replay(winner_) : play(1);
        started_ = true;
        EntryNode* const entry = head_[winner_];
        if (entry == &end_sentinel)
            return entry;
        EntryNode* const head = entry->next;
        head_[winner_] = head;
        // The chunk's next entries are wanted when its head is taken, some matches on. A
        // prefetch never faults, so end_sentinel's null `next` and `refs` may be fetched.
        __builtin_prefetch(head->next);
        __builtin_prefetch(head->key);
        __builtin_prefetch(head->refs);
        return entry;
    }

private:
    // Whether chunk i's entry goes before chunk j's: the smaller one, or for equal entries
    // the one of the earlier chunk, read first. This order is strict, so the shape of the
    // tree can't change which entry wins.
    bool goes_first(std::size_t i, std::size_t j) const
    {
        const int order = compare_entries(head_[i], head_[j]);
        return order < 0 || (order == 0 && i < j);
    }
    // Plays the matches under `node` and returns their winner.
    std::size_t play(std::size_t node)
    {
        if (node >= count_)
            return node - count_;
        std::size_t winner = play(2 * node);
        std::size_t other = play(2 * node + 1);
        if (goes_first(other, winner))
            std::swap(winner, other);
        loser_[node] = other;
        return winner;
    }
    // Replays the matches from the leaf of `winner`, whose entry changed, to the root, and
    // returns the new winner.
    std::size_t replay(std::size_t winner)
    {
        for (std::size_t node = (winner + count_) / 2; node > 0; node /= 2) {
            if (goes_first(loser_[node], winner))
                std::swap(loser_[node], winner);
        }
        return winner;
    }

    std::array<EntryNode*, MAX_CHUNKS> head_; // each chunk's first entry not yet taken
    std::array<std::size_t, MAX_CHUNKS> loser_;
    std::size_t count_ = 0;
    std::size_t winner_ = 0; // the chunk whose entry was taken last
    bool started_ = false;
};

Tournament tournament;

// The writer of the master index: the final merge hands it the complete entries, in
// order, and it writes them on a thread of its own, so that the merge and the writing,
// about equal shares of the work, go on side by side. Entries pass a batch at a time, the
// two semaphores counting the batches free for the merge and those full for the writer.
// Once the merge has handed an entry over it touches that entry no more, and the writer
// touches nothing but the entries handed to it (write_refs relinks their references) and
// standard output; the semaphores order each batch's handing over before its writing.
// Where no thread can be started, the merge writes each batch itself as it fills.
class Writer {
public:
    void start()
    {
        sem_init(&free_, 0, BATCHES);
        sem_init(&full_, 0, 0);
        acquire(free_);
        started_ = pthread_create(&thread_, nullptr, run, this) == 0;
    }
    void put(EntryNode* entry)
    {
        Batch& batch = batches_[filling_];
        batch.entries[batch.count++] = entry;
        if (batch.count == BATCH_SIZE)
            hand_over();
    }
    // Writes what is left and waits until everything handed over is written.
    void finish()
    {
        if (batches_[filling_].count != 0)
            hand_over();
        if (started_) {
            sem_post(&full_); // an empty batch: the end
            pthread_join(thread_, nullptr);
            started_ = false;
        }
    }

private:
    static constexpr unsigned BATCH_SIZE = 1024;
    static constexpr unsigned BATCHES = 8;
    struct Batch {
        std::array<EntryNode*, BATCH_SIZE> entries;
        std::size_t count;
    };

    // Hands the batch being filled to the writer and takes the next free one.
    void hand_over()
    {
        if (!started_) {
            write_batch(batches_[filling_]);
            batches_[filling_].count = 0;
            return;
        }
        sem_post(&full_);
        filling_ = (filling_ + 1) % BATCHES;
        acquire(free_);
        batches_[filling_].count = 0;
    }
    static void* run(void* self)
    {
        static_cast<Writer*>(self)->write_batches();
        return nullptr;
    }
    void write_batches()
    {
        for (std::size_t next = 0;; next = (next + 1) % BATCHES) {
            acquire(full_);
            if (batches_[next].count == 0)
                return;
            write_batch(batches_[next]);
            sem_post(&free_);
        }
    }
    // The entries were last touched by the merge, on another core: their nodes, then
    // their keys and references, then the references' texts are fetched some entries
    // ahead, each from what the one before brought in. Every entry has a reference.
    static void write_batch(const Batch& batch)
    {
        constexpr std::size_t NODES_AHEAD = 12;
        constexpr std::size_t FIELDS_AHEAD = 8;
        constexpr std::size_t TEXT_AHEAD = 4;
        const std::size_t count = batch.count;
        for (std::size_t i = 0; i < count; ++i) {
            if (i + NODES_AHEAD < count)
                __builtin_prefetch(batch.entries[i + NODES_AHEAD]);
            if (i + FIELDS_AHEAD < count) {
                __builtin_prefetch(batch.entries[i + FIELDS_AHEAD]->key);
                __builtin_prefetch(batch.entries[i + FIELDS_AHEAD]->refs);
            }
            if (i + TEXT_AHEAD < count)
                __builtin_prefetch(batch.entries[i + TEXT_AHEAD]->refs->text);
            write_entry(batch.entries[i]);
        }
    }

    std::array<Batch, BATCHES> batches_;
    std::size_t filling_ = 0; // the batch the merge fills
    sem_t free_{}; // counts the batches free for the merge
    sem_t full_{}; // counts the batches full for the writer
    pthread_t thread_{};
    bool started_ = false;
};

Writer writer;

// Sorts the entry list, merging equal entries, and writes the entries of the master
// index in order.
void sort_and_write(std::size_t entry_count)
{
    const std::size_t size = std::max(MIN_CHUNK_SIZE, entry_count / (MAX_CHUNKS - 1) + 1);
    for (EntryNode* rest = list_head.next; rest != &list_head;) {
        // Every chunk but the last takes at least `size` of the entry_count entries.
        tournament.add(sort_chunk(rest, rest, size));
    }
    if (tournament.empty())
        return;
    writer.start();
    // Equal entries of several chunks come out one after another, the earliest first; the
    // later ones are merged into it, and an entry is complete once the next differs.
    EntryNode* current = nullptr;
    for (EntryNode* entry = tournament.take(); entry != &end_sentinel; entry = tournament.take()) {
        if (current != nullptr && compare_entries(current, entry) == 0) {
            merge_refs(current, entry);
            continue;
        }
        if (current != nullptr) {
            assert(compare_entries(current, entry) < 0);
            writer.put(current);
        }
        current = entry;
    }
    writer.put(current);
}

} // namespace

int main(int argc, char** argv)
{
    guard_standard_descriptors();
    set_output_check_name("idxmerge");
    output.hold_errors();
    // With two listings or more, a helper thread reads the later half.
    const int later = 1 + argc / 2;
    const bool helped = argc > 2 && helper.start(argv + later, argc - later);
    for (int i = 1; i < (helped ? later : argc); ++i)
        reader.read_listing(argv[i]);
    if (helped)
        helper.finish(reader);
    reader.last()->next = &list_head;
    put_text("\\input idxmergemac\n");
    sort_and_write(reader.entry_count());
    writer.finish();
    put_text("\\fin\n");
    output.flush();
    exit_program(report_write_error(output.error(), 0));
}
