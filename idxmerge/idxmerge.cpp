// idxmerge: merge the indexes of several typeset listings into one master index.
//
// Usage: idxmerge LISTING...
//
// For each LISTING, in the order given, reads the title from its "\def\title{...}" line,
// then the entries of its index file, named by replacing the last three characters of
// LISTING with "idx". Entries with equal keys are merged (their references stay in reading
// order), the entries are sorted by the index's own collating sequence, and the master
// index is written to standard output as macro text. Faults in the input are reported on
// standard error as each file is read, and the faulty part is skipped; a faulty index line
// abandons the rest of its file.
//
// Exit status: 0 once the master index is written, whatever was reported; 255 when the
// string store can't grow, 254 when a node store can't grow; 1 when standard output
// can't be written.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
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

// The stores: the first free byte of the current string block and one past its end, and
// the node stores of entries and references.
char* string_next = nullptr;
char* string_end = nullptr;
NodeStore<EntryNode> entry_store;
NodeStore<RefNode> ref_store;
// The last entry of the entry list (list_head while there is none), and the entries read.
EntryNode* list_tail = &list_head;
std::size_t entry_count = 0;
// The file being read, a block at a time.
InputBlock<65536> in{ -1 };
// One line of input, or the first 99 characters of a longer line.
std::array<char, LINE_SIZE> line_buf{};
// The key of the entry being read, and its length.
std::array<char, KEY_SIZE> key_buf{};
std::size_t key_length = 0;
// The title of the current listing.
std::array<char, TITLE_SIZE> title_buf{};

// The stores take tens of megabytes in small blocks, and the first touch of each 4 KiB page
// costs a fault that outweighs the work done in it. Where the allocator grows its heap with
// brk, it is asked to grow it HEAP_STEP at a time, and the kernel to back each new part with
// huge pages where it can: one fault per 2 MiB. The blocks stay the stores' own sizes.
constexpr std::size_t HEAP_STEP = std::size_t{ 32 } << 20;
// The end of the heap as far as it has been advised.
char* heap_advised = nullptr;

void grow_heap_in_steps()
{
#if defined(M_TOP_PAD) && defined(MADV_HUGEPAGE)
    mallopt(M_TOP_PAD, static_cast<int>(HEAP_STEP));
    heap_advised = static_cast<char*>(sbrk(0));
#endif
}

// After a block is allocated: advises the part the heap grew by, if it grew.
void advise_heap()
{
#if defined(M_TOP_PAD) && defined(MADV_HUGEPAGE)
    char* const end = static_cast<char*>(sbrk(0));
    const auto grown = reinterpret_cast<std::uintptr_t>(end);
    const auto advised = reinterpret_cast<std::uintptr_t>(heap_advised);
    if (grown <= advised)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    char* const start = heap_advised - advised % page;
    // Only a hint: where it is refused, the pages are faulted in one at a time as before.
    madvise(start, grown - (advised - advised % page), MADV_HUGEPAGE);
    heap_advised = end;
#endif
}

// A store can't grow: nothing has been written to standard output yet, so the message
// ends the run at once.
[[noreturn]] void out_of_room(const char* message, int status)
{
    exit_program(status, [message] { std::fputs(message, stderr); });
}

// Cuts `s`, too long for a string block, to the longest string that fits, with a message;
// returns its new length. Out of line: only a string longer than a block reaches it.
[[gnu::noinline]] std::size_t cut_huge_string(char* s)
{
    std::fprintf(stderr, "idxmerge: Huge string `%.20s...' will be truncated!\n", s);
    s[STRING_BLOCK_SIZE - 1] = '\0';
    return STRING_BLOCK_SIZE - 1;
}

// Copies `s`, of `n` characters, into the string store; a string too long for one block
// is cut to fit.
const char* save_string(char* s, std::size_t n)
{
    assert(s[n] == '\0');
    if (n > STRING_BLOCK_SIZE - 1)
        n = cut_huge_string(s);
    if (string_next == nullptr || static_cast<std::size_t>(string_end - string_next) <= n + 1) {
        string_next = static_cast<char*>(std::malloc(STRING_BLOCK_SIZE));
        if (string_next == nullptr)
            out_of_room("idxmerge: Not enough room for strings!\n", 255);
        advise_heap();
        string_end = string_next + STRING_BLOCK_SIZE;
    }
    char* stored = string_next;
    // strcpy, although the length is known: for memcpy of a length it can bound, the
    // compiler emits an inline "rep movs", whose start-up costs more than copying the
    // short strings of an index. s[n] is the zero that ends the copy.
    std::strcpy(stored, s);
    string_next += n + 1;
    return stored;
}

// Returns a record with every field null, from `store`.
template <class T> T* new_node(NodeStore<T>& store)
{
    if (store.next == store.end) {
        store.next = static_cast<T*>(std::calloc(NODE_BLOCK_COUNT, sizeof(T)));
        if (store.next == nullptr)
            out_of_room("idxmerge: Not enough room for nodes!\n", 254);
        advise_heap();
        store.end = store.next + NODE_BLOCK_COUNT;
    }
    return store.next++;
}

// Reads the next line into line_buf: the line with its newline, or its first 99
// characters, then a zero. False at the end of the file or when a read fails on the way,
// as fgets does.
bool read_line()
{
    return cut_line(in, line_buf.data(), LINE_SIZE) != 0;
}

// The text in line_buf, up to its terminating zero.
std::string_view line_text()
{
    return { line_buf.data(), std::strlen(line_buf.data()) };
}

// Reads the listing's title into title_buf (empty when there is none); false when the
// file can't be read.
bool read_title(const char* name)
{
    while (read_line()) {
        const std::string_view text = line_text();
        if (!text.starts_with(TITLE_PREFIX))
            continue;
        std::string_view title = text.substr(TITLE_PREFIX.size());
        title = title.substr(0, title.find('}'));
        title.copy(title_buf.data(), title.size());
        title_buf[title.size()] = '\0';
        return true;
    }
    if (in.error() != 0) {
        std::fprintf(stderr, "idxmerge: Couldn't read file %s!\n", name);
        return false;
    }
    std::fprintf(stderr, "idxmerge: (no title found in file %s)\n", name);
    title_buf[0] = '\0';
    return true;
}

// Reads the next line of an entry that goes on; false (with its message) when the file
// ends first.
bool read_continuation(const char* name)
{
    if (read_line())
        return true;
    if (in.error() != 0)
        std::fprintf(stderr, "idxmerge: Couldn't read file %s!\n", name);
    else
        std::fprintf(
            stderr, "idxmerge: File %s ended in middle of entry for %s!\n", name, key_buf.data());
    return false;
}

// Parses the index line in line_buf up to its references: fills key_buf and returns the
// index where the reference text begins, or 0 (after the message) when the line is faulty.
std::size_t parse_entry_line(const char* name)
{
    const std::string_view text = line_text();
    const char* fault = nullptr;
    std::size_t at = 5;
    if (text.size() < 5 || text[4] != '{') {
        fault = "missing brace";
    } else {
        std::size_t k = 0;
        key_buf[k++] = text[2];
        key_buf[k++] = text[3];
        key_buf[k++] = '{';
        // Every brace counts, escaped or not.
        for (int depth = 1; depth > 0 && fault == nullptr;) {
            if (at == text.size()) {
                fault = "unbalanced entry";
                break;
            }
            const char c = text[at++];
            key_buf[k++] = c;
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        }
        key_buf[k] = '\0';
        key_length = k;
    }
    if (fault == nullptr && (at == text.size() || text[at] != ','))
        fault = "missing comma";
    else if (fault == nullptr && (at + 1 == text.size() || text[at + 1] != ' '))
        fault = "missing space";
    if (fault == nullptr)
        return at + 2;
    std::fprintf(stderr, "idxmerge: %s in file %s: `%.20s...'\n", fault, name, line_buf.data());
    return 0;
}

// Reads every entry of an index file onto the entry list; a faulty line abandons the rest
// of the file, keeping the entries finished before it.
void read_index(const char* name)
{
    // One stored copy of the title, as the output writes it, serves every entry.
    std::array<char, TITLE_PART_START.size() + TITLE_SIZE + TITLE_PART_END.size()> part;
    const std::size_t title_length = std::strlen(title_buf.data());
    std::size_t length = TITLE_PART_START.copy(part.data(), TITLE_PART_START.size());
    length += std::string_view(title_buf.data(), title_length).copy(&part[length], title_length);
    length += TITLE_PART_END.copy(&part[length], TITLE_PART_END.size());
    part[length] = '\0';
    const char* const title_part = save_string(part.data(), length);
    while (read_line()) {
        if (line_buf[0] != ENTRY_PREFIX[0] || line_buf[1] != ENTRY_PREFIX[1]) {
            if (line_buf[0] != '\n')
                std::fprintf(stderr, "idxmerge: couldn't deal with `%.10s...' in file %s!\n",
                    line_buf.data(), name);
            continue;
        }
        std::size_t at = parse_entry_line(name);
        if (at == 0)
            return;
        RefNode* ref = new_node(ref_store);
        ref->title_part = title_part;
        // Each line of the entry gives one reference node, up to the line with the ".".
        for (;;) {
            const std::size_t stop = at + std::strcspn(&line_buf[at], ".\n");
            const bool finished = line_buf[stop] == '.';
            line_buf[stop] = '\0';
            ref->text = save_string(&line_buf[at], stop - at);
            if (finished)
                break;
            RefNode* newer = new_node(ref_store);
            newer->next = ref;
            ref = newer;
            if (!read_continuation(name))
                return;
            at = 0;
        }
        EntryNode* entry = new_node(entry_store);
        entry->key = save_string(key_buf.data(), key_length);
        entry->order = collation::pack_order(key_buf.data());
        entry->refs = ref;
        list_tail->next = entry;
        list_tail = entry;
        ++entry_count;
    }
    if (in.error() != 0)
        std::fprintf(stderr, "idxmerge: Couldn't read file %s!\n", name);
}

// Opens `name` for reading into `in`; returns its descriptor, or -1 (with the message).
int open_file(const char* name)
{
    const int fd = open(name, O_RDONLY);
    if (fd < 0)
        std::fprintf(stderr, "idxmerge: Couldn't open file %s for reading!\n", name);
    else
        in.start(fd);
    return fd;
}

// Reads the title of the listing `name`, then its index file, whose name replaces the last
// three characters of `name`. Each file is opened, read once and closed.
void read_listing(char* name)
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
        std::fprintf(stderr, "idxmerge: can't form an index file name from %s!\n", name);
        return;
    }
    std::memcpy(name + length - 3, "idx", 3); // NOLINT(bugprone-not-null-terminated-result)
    fd = open_file(name);
    if (fd < 0)
        return;
    read_index(name);
    close(fd);
}

// The master index, gathered a block at a time and written straight to standard output.
// A failed write does not end the run there: the block keeps its error and drops the rest,
// the other entries' messages still come out, and the end of the run reports the error.
Output& output = standard_output;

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
    output.commit_to(stpcpy(output.text_end(), text));
}

// Writes the key from its brace on, each underscore escaped. One pass over the text,
// without measuring it first: keys are short. The loop keeps its place in a local pointer,
// which the byte stores can't be taken to change.
void write_key(const char* key)
{
    char* out = output.text_end();
    // Room for two bytes, an underscore and its escape, is left before the end.
    char* last = out + output.room() - 1;
    for (const char* text = key + 2;; ++text) {
        const char c = *text;
        if (c == '\0')
            break;
        if (out >= last) {
            output.commit_to(out);
            output.flush();
            out = output.text_end();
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

// Sorts the entry list, merging equal entries, and writes the entries of the master
// index in order.
void sort_and_write()
{
    const std::size_t size = std::max(MIN_CHUNK_SIZE, entry_count / (MAX_CHUNKS - 1) + 1);
    for (EntryNode* rest = list_head.next; rest != &list_head;) {
        // Every chunk but the last takes at least `size` of the entry_count entries.
        tournament.add(sort_chunk(rest, rest, size));
    }
    if (tournament.empty())
        return;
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
            write_entry(current);
        }
        current = entry;
    }
    write_entry(current);
}

} // namespace

int main(int argc, char** argv)
{
    guard_standard_descriptors();
    grow_heap_in_steps();
    set_output_check_name("idxmerge");
    for (int i = 1; i < argc; ++i)
        read_listing(argv[i]);
    list_tail->next = &list_head;
    put_text("\\input idxmergemac\n");
    sort_and_write();
    put_text("\\fin\n");
    exit_program(0);
}
