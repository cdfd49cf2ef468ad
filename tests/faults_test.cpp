// Every program when the system around it fails: output that can't be written, standard
// descriptors that are closed, input that can't be read (at the first read and in the
// middle), memory that runs out, a reader at a terminal or a pipe waiting for output, and
// a fatal message that must come after the output it follows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "program.h"

namespace {

// Inputs shared by the rows, made once: each large one holds several of its program's
// read blocks, so that a read can fail in the middle of it.
const TempDir& fixtures()
{
    static const TempDir dir;
    static bool made = false;
    if (made)
        return dir;
    made = true;

    std::string pool;
    for (int i = 0; i < 3000; ++i)
        pool += "05hello\n";
    dir.write("big.pool", pool + "*123\n");
    dir.write("small.pool", "03abc\n*1\n");
    dir.write("bad.pool", "03ab\n");

    auto word = [](std::uint32_t w) {
        return std::string{ static_cast<char>(w >> 24), static_cast<char>(w >> 16 & 0xff),
            static_cast<char>(w >> 8 & 0xff), static_cast<char>(w & 0xff) };
    };
    std::string table;
    for (const std::uint32_t w : { 30008U, 0U, 0U, 1U, 0U, 0U, 0U, 30000U })
        table += word(w);
    for (std::uint32_t i = 0; i < 30000; ++i)
        table += word(i);
    dir.write("big.xlt", table);
    dir.write("small.xlt", table.substr(0, std::size_t{ 7 } * 4).replace(12, 4, word(0)));
    dir.write("cut.xlt", table.substr(0, std::size_t{ 40 } * 4));

    auto segment = [](char type, const std::string& data) {
        const auto n = static_cast<std::uint32_t>(data.size());
        return std::string{ '\x80', type, static_cast<char>(n & 0xff),
            static_cast<char>(n >> 8 & 0xff), static_cast<char>(n >> 16 & 0xff),
            static_cast<char>(n >> 24) }
        + data;
    };
    std::string binary;
    for (int i = 0; i < 100000; ++i)
        binary += static_cast<char>(i * 7);
    const std::string font = segment(1, "%!FontType1\r") + segment(2, binary) + "\x80\x03";
    dir.write("font.pfb", font);
    dir.write("cut.pfb", font.substr(0, 5000));

    std::string text;
    while (text.size() < 300000)
        text += "plain text &U-00e9; more text\n";
    dir.write("text", text);

    dir.write("empty", "");
    std::string stream;
    for (int page = 1; stream.size() < 200000; ++page)
        stream += "!" + std::to_string(page) + "\n+ beta \\9{beta} 1\n+ alpha \\9{alpha} 1\n";
    dir.write("big.mx", stream);
    dir.write("check.mx", "!1\n!2\nxyz\n");
    dir.write("many.xlt", table.substr(0, std::size_t{ 7 } * 4).replace(12, 4, word(100)));
    dir.write("small.mx", "!1\n+ a \\9{a} 1\n");
    dir.write("broken.mx", "!1\n+ a \\9{a} 1\n!2\n+ b \\9{b 2\n");

    std::string image = "P4\n800 800\n";
    image += std::string(std::size_t{ 800 } * 100, '\0');
    image[image.size() / 2] = '\x10';
    dir.write("image.pbm", image);

    dir.write("small.lst", "\\def\\title{SMALL}\n");
    dir.write("big.lst", "\\def\\title{BIG}\n");
    std::string index;
    for (int i = 0; index.size() < 300000; ++i)
        index += "\\I\\\\{key" + std::to_string(i) + "}, " + std::to_string(i % 50 + 1) + ".\n";
    dir.write("big.idx", index);
    dir.write("small.idx", "\\I\\\\{buffer}, 3, 7.\n");
    return dir;
}

std::string fixture(const std::string& name)
{
    return fixtures().file(name);
}

// How the program's environment fails in a row.
enum class Fault {
    FULL_DISK, // standard output is /dev/full
    SEALED, // standard output is a memfd sealed against writing (EPERM)
    CLOSED_OUT, // the program starts with descriptor 1 closed
    READ, // the read_at-th read of read_file fails with EIO
};

struct FaultRow {
    const char* name;
    const char* program;
    std::vector<std::string> args; // in the fixtures' directory
    Fault fault;
    std::string err; // "{prog}" stands for the program's path
    int status = 1;
    const char* stdin_file = nullptr; // a fixture as standard input
    int read_at = 0;
    const char* read_file = nullptr; // the fixture whose read fails; default stdin_file
    bool output_is_prefix = true; // what was written is the start of the whole output
};

void PrintTo(const FaultRow& row, std::ostream* os)
{
    *os << row.name;
}

std::string replace_prog(std::string text, const std::string& path)
{
    const std::string mark = "{prog}";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, mark.size(), path);
    return text;
}

RunOptions fixture_options(const FaultRow& row)
{
    RunOptions options;
    options.cwd = fixtures().path().string();
    if (row.stdin_file != nullptr)
        options.stdin_path = fixture(row.stdin_file);
    return options;
}

class Faults : public ::testing::TestWithParam<FaultRow> { };

TEST_P(Faults, ReportTheirCauseWithStatus)
{
    const FaultRow& row = GetParam();
    RunOptions options = fixture_options(row);
    const std::string path = program_path(row.program);
    int sealed = -1;
    switch (row.fault) {
    case Fault::FULL_DISK: options.stdout_path = "/dev/full"; break;
    case Fault::SEALED:
        sealed = memfd_create("sealed", MFD_ALLOW_SEALING);
        ASSERT_EQ(fcntl(sealed, F_ADD_SEALS, F_SEAL_WRITE), 0);
        options.stdout_fd = sealed;
        break;
    case Fault::CLOSED_OUT: options.closed = { 1 }; break;
    case Fault::READ: break;
    }
    RunResult r;
    if (row.fault == Fault::READ) {
        // strace fails the chosen read of that one file, whatever else the program reads.
        const std::string failing
            = fixture(row.read_file != nullptr ? row.read_file : row.stdin_file);
        std::vector<std::string> args = { "-f", "-qq", "-o", "/dev/null", "-P", failing, "-e",
            "trace=read", "-e", "inject=read:error=EIO:when=" + std::to_string(row.read_at), path };
        args.insert(args.end(), row.args.begin(), row.args.end());
        r = run_program("/usr/bin/strace", args, options);
        // What was written is what the program had produced before the failed read.
        const RunResult whole = run_program(path, row.args, fixture_options(row));
        if (row.output_is_prefix) {
            EXPECT_EQ(whole.out.substr(0, r.out.size()), r.out);
        }
    } else {
        r = run_program(path, row.args, options);
    }
    if (sealed >= 0)
        close(sealed);
    EXPECT_EQ(r.err, replace_prog(row.err, path));
    EXPECT_EQ(r.status, row.status);
}

const std::string NO_SPACE = ": write error: No space left on device\n";
const std::string BAD_FD = ": write error: Bad file descriptor\n";
const std::string NOT_PERMITTED = ": write error: Operation not permitted\n";
const std::string EIO_TEXT = "Input/output error";

std::vector<std::string> many_steps()
{
    std::vector<std::string> steps(3000, "1");
    return steps;
}

// Output into /dev/full, small and larger than any buffer: the cause is named, status 1.
INSTANTIATE_TEST_SUITE_P(FullDisk, Faults,
    ::testing::Values(FaultRow{ "IdxmergeSmall", "idxmerge", { "small.lst" }, Fault::FULL_DISK,
                          "idxmerge" + NO_SPACE },
        FaultRow{
            "MxorderSmall", "mxorder", {}, Fault::FULL_DISK, "mxorder" + NO_SPACE, 1, "small.mx" },
        FaultRow{ "MxorderFailedCheckKeepsItsStatus", "mxorder", {}, Fault::FULL_DISK,
            "mxorder" + NO_SPACE + "missing '!'!\nxyz\n", 255, "check.mx" },
        FaultRow{
            "MxorderLarge", "mxorder", {}, Fault::FULL_DISK, "mxorder" + NO_SPACE, 1, "big.mx" },
        FaultRow{
            "StrnumSmall", "strnum", { "small.pool" }, Fault::FULL_DISK, "strnum" + NO_SPACE },
        FaultRow{ "StrnumLarge", "strnum", { "big.pool" }, Fault::FULL_DISK, "strnum" + NO_SPACE },
        FaultRow{ "StrnumFailure", "strnum", { "bad.pool" }, Fault::FULL_DISK,
            "strnum" + NO_SPACE + "! That POOL line was too short\n" },
        FaultRow{ "StrnumHelp", "strnum", { "--help" }, Fault::FULL_DISK, "strnum" + NO_SPACE },
        FaultRow{
            "StrnumVersion", "strnum", { "--version" }, Fault::FULL_DISK, "strnum" + NO_SPACE },
        FaultRow{
            "XlatdumpSmall", "xlatdump", { "small.xlt" }, Fault::FULL_DISK, "xlatdump" + NO_SPACE },
        FaultRow{ "XlatdumpFailure", "xlatdump", { "many.xlt" }, Fault::FULL_DISK,
            "xlatdump" + NO_SPACE + "xlatdump: fatal: Too many tables.\n" },
        FaultRow{
            "XlatdumpLarge", "xlatdump", { "big.xlt" }, Fault::FULL_DISK, "xlatdump" + NO_SPACE },
        FaultRow{
            "Rasterext", "rasterext", { "image.pbm" }, Fault::FULL_DISK, "rasterext" + NO_SPACE },
        FaultRow{
            "RasterextHelp", "rasterext", { "-h" }, Fault::FULL_DISK, "rasterext" + NO_SPACE },
        FaultRow{
            "RasterextVersion", "rasterext", { "-V" }, Fault::FULL_DISK, "rasterext" + NO_SPACE },
        FaultRow{ "FonthexVerbose", "fonthex", { "-v", "font.pfb", "out.pfa" }, Fault::FULL_DISK,
            "fonthex" + NO_SPACE },
        FaultRow{ "FonthexOutputFile", "fonthex", { "font.pfb", "/dev/full" }, Fault::FULL_DISK,
            "fonthex" + NO_SPACE },
        FaultRow{ "StepcalcSmall", "stepcalc", { "0" }, Fault::FULL_DISK, "stepcalc" + NO_SPACE },
        FaultRow{ "StepcalcReverse", "stepcalc", { "-r", "1", "2" }, Fault::FULL_DISK,
            "stepcalc" + NO_SPACE },
        FaultRow{
            "StepcalcLarge", "stepcalc", many_steps(), Fault::FULL_DISK, "stepcalc" + NO_SPACE },
        FaultRow{ "FonthexFailureKeepsItsMessage", "fonthex", { "small.pool", "/dev/full" },
            Fault::FULL_DISK, "small.pool: not a pfb file.\n" },
        FaultRow{
            "EntxlatEmpty", "entxlat", {}, Fault::FULL_DISK, "entxlat" + NO_SPACE, 1, "empty" },
        FaultRow{ "EntxlatSmall", "entxlat", {}, Fault::FULL_DISK, "entxlat" + NO_SPACE, 1,
            "small.pool" },
        FaultRow{
            "EntxlatLarge", "entxlat", {}, Fault::FULL_DISK, "entxlat" + NO_SPACE, 1, "text" },
        FaultRow{ "Entxlat5", "entxlat5", {}, Fault::FULL_DISK, "entxlat5" + NO_SPACE, 1, "text" },
        FaultRow{ "Entxlats", "entxlats", {}, Fault::FULL_DISK, "entxlats" + NO_SPACE, 1, "text" },
        FaultRow{
            "Permoct", "permoct", { "=", "small.pool" }, Fault::FULL_DISK, "{prog}" + NO_SPACE },
        FaultRow{ "PermoctHelp", "permoct", { "--help" }, Fault::FULL_DISK, "{prog}" + NO_SPACE }),
    RowName());

// A write error other than a full disk: the message names its own cause.
INSTANTIATE_TEST_SUITE_P(Sealed, Faults,
    ::testing::Values(
        FaultRow{ "Entxlat", "entxlat", {}, Fault::SEALED, "entxlat" + NOT_PERMITTED, 1, "text" },
        FaultRow{ "Strnum", "strnum", { "big.pool" }, Fault::SEALED, "strnum" + NOT_PERMITTED },
        FaultRow{
            "Xlatdump", "xlatdump", { "big.xlt" }, Fault::SEALED, "xlatdump" + NOT_PERMITTED }),
    RowName());

// Started with standard output closed: a write to it is a write error.
INSTANTIATE_TEST_SUITE_P(ClosedOutput, Faults,
    ::testing::Values(
        FaultRow{ "Idxmerge", "idxmerge", { "small.lst" }, Fault::CLOSED_OUT, "idxmerge" + BAD_FD },
        FaultRow{ "Mxorder", "mxorder", {}, Fault::CLOSED_OUT, "mxorder" + BAD_FD, 1, "big.mx" },
        FaultRow{ "Strnum", "strnum", { "small.pool" }, Fault::CLOSED_OUT, "strnum" + BAD_FD },
        FaultRow{ "Xlatdump", "xlatdump", { "small.xlt" }, Fault::CLOSED_OUT, "xlatdump" + BAD_FD },
        FaultRow{
            "Rasterext", "rasterext", { "image.pbm" }, Fault::CLOSED_OUT, "rasterext" + BAD_FD },
        FaultRow{ "Stepcalc", "stepcalc", { "0" }, Fault::CLOSED_OUT, "stepcalc" + BAD_FD },
        FaultRow{
            "Entxlat", "entxlat", {}, Fault::CLOSED_OUT, "entxlat" + BAD_FD, 1, "small.pool" },
        FaultRow{
            "Permoct", "permoct", { "=", "small.pool" }, Fault::CLOSED_OUT, "{prog}" + BAD_FD }),
    RowName());

// A read that fails, at the first read and in the middle of the input: reported with the
// system's text after what was produced so far, never taken for the end of the input.
INSTANTIATE_TEST_SUITE_P(ReadError, Faults,
    ::testing::Values(FaultRow{ "MxorderFirst", "mxorder", {}, Fault::READ,
                          "mxorder: read error: " + EIO_TEXT + "\n", 1, "big.mx", 1 },
        FaultRow{ "MxorderMiddle", "mxorder", {}, Fault::READ,
            "mxorder: read error: " + EIO_TEXT + "\n", 1, "big.mx", 2 },
        FaultRow{ "EntxlatFirst", "entxlat", {}, Fault::READ,
            "entxlat: read error: " + EIO_TEXT + "\n", 1, "text", 1 },
        FaultRow{ "EntxlatMiddle", "entxlat", {}, Fault::READ,
            "entxlat: read error: " + EIO_TEXT + "\n", 1, "text", 2 },
        FaultRow{ "EntxlatsMiddle", "entxlats", {}, Fault::READ,
            "entxlats: read error: " + EIO_TEXT + "\n", 1, "text", 2 },
        FaultRow{ "StrnumFirst", "strnum", { "big.pool" }, Fault::READ,
            "! Read error on the POOL file: " + EIO_TEXT + "\n", 1, nullptr, 1, "big.pool" },
        FaultRow{ "StrnumMiddle", "strnum", { "big.pool" }, Fault::READ,
            "! Read error on the POOL file: " + EIO_TEXT + "\n", 1, nullptr, 3, "big.pool" },
        FaultRow{ "XlatdumpFirst", "xlatdump", { "big.xlt" }, Fault::READ,
            "xlatdump: fatal: Read error: " + EIO_TEXT + ".\n", 1, nullptr, 1, "big.xlt" },
        FaultRow{ "XlatdumpMiddle", "xlatdump", { "big.xlt" }, Fault::READ,
            "xlatdump: fatal: Read error: " + EIO_TEXT + ".\n", 1, nullptr, 2, "big.xlt" },
        // idxmerge warns about a file it can't read, writes the master index of the
        // rest, and succeeds.
        FaultRow{ "IdxmergeListingFirst", "idxmerge", { "big.lst" }, Fault::READ,
            "idxmerge: Couldn't read file big.lst!\n", 0, nullptr, 1, "big.lst", false },
        FaultRow{ "IdxmergeIndexMiddle", "idxmerge", { "big.lst" }, Fault::READ,
            "idxmerge: Couldn't read file big.idx!\n", 0, nullptr, 2, "big.idx", false },
        FaultRow{ "RasterextFirst", "rasterext", { "image.pbm" }, Fault::READ,
            "rasterext: ERROR -- read error on image.pbm: " + EIO_TEXT + "\n", 1, nullptr, 1,
            "image.pbm" },
        FaultRow{ "RasterextMiddle", "rasterext", { "image.pbm" }, Fault::READ,
            "rasterext: ERROR -- read error on image.pbm: " + EIO_TEXT + "\n", 1, nullptr, 3,
            "image.pbm" },
        FaultRow{ "FonthexFirst", "fonthex", { "font.pfb", "out.pfa" }, Fault::READ,
            "font.pfb: read error: " + EIO_TEXT + ".\n", 1, nullptr, 1, "font.pfb" },
        FaultRow{ "FonthexMiddle", "fonthex", { "-v", "font.pfb", "out.pfa" }, Fault::READ,
            "font.pfb: read error: " + EIO_TEXT + ".\n", 1, nullptr, 3, "font.pfb" }),
    RowName());

// With standard output and standard error on one pipe, a fatal message comes after the
// output it follows.
struct OrderRow {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    const char* stdin_file = nullptr;
};

void PrintTo(const OrderRow& row, std::ostream* os)
{
    *os << row.name;
}

class MessageOrder : public ::testing::TestWithParam<OrderRow> { };

TEST_P(MessageOrder, MessageComesAfterTheOutput)
{
    const OrderRow& row = GetParam();
    RunOptions options;
    options.cwd = fixtures().path().string();
    if (row.stdin_file != nullptr)
        options.stdin_path = fixture(row.stdin_file);
    const RunResult apart = run_program(program_path(row.program), row.args, options);
    ASSERT_NE(apart.out, "");
    ASSERT_NE(apart.err, "");
    options.stderr_to_stdout = true;
    const RunResult together = run_program(program_path(row.program), row.args, options);
    EXPECT_EQ(together.out, apart.out + apart.err);
    EXPECT_EQ(together.status, apart.status);
}

INSTANTIATE_TEST_SUITE_P(Programs, MessageOrder,
    ::testing::Values(OrderRow{ "Strnum", "strnum", { "bad.pool" } },
        OrderRow{ "Xlatdump", "xlatdump", { "cut.xlt" } },
        OrderRow{ "Mxorder", "mxorder", {}, "broken.mx" },
        OrderRow{ "Fonthex", "fonthex", { "-v", "cut.pfb", "out.pfa" } }),
    RowName());

// Filters write what they have converted before they wait for more input.
struct InteractiveRow {
    const char* name;
    const char* program;
    bool terminal;
    std::string input;
    std::string out;
};

void PrintTo(const InteractiveRow& row, std::ostream* os)
{
    *os << row.name;
}

class Interactive : public ::testing::TestWithParam<InteractiveRow> { };

TEST_P(Interactive, OutputArrivesWhileInputIsOpen)
{
    const InteractiveRow& row = GetParam();
    EXPECT_EQ(output_while_input_open(row.program, row.input, row.out, row.terminal), row.out);
}

const std::string BANNER_END = " (Norvane ver. 4.8.4)}";
const std::string CONVERTED = "a\x7f"
                              "72\x7fUTF8\x7f\x7f\"000\x7f\"0E9\x7f\n";
const std::string MX_INPUT = "!1\n+ k \\9{k} 1\n!2\n";
const std::string MX_OUT = "k \\9{k} 1\n\\donewithpage1\n";

INSTANTIATE_TEST_SUITE_P(Filters, Interactive,
    ::testing::Values(InteractiveRow{ "EntxlatPipe", "entxlat", false, "a&U-00e9;\n",
                          "\\def\\CNSpreproc{entxlat" + BANNER_END + CONVERTED },
        InteractiveRow{ "EntxlatTerminal", "entxlat", true, "a&U-00e9;\n",
            "\\def\\CNSpreproc{entxlat" + BANNER_END + CONVERTED },
        InteractiveRow{ "Entxlat5Pipe", "entxlat5", false, "a&U-00e9;\n",
            "\\def\\CNSpreproc{entxlat5" + BANNER_END + CONVERTED },
        InteractiveRow{ "EntxlatsTerminal", "entxlats", true, "a&U-00e9;\n",
            "\\def\\CNSpreproc{entxlats" + BANNER_END + CONVERTED },
        InteractiveRow{ "MxorderPipe", "mxorder", false, MX_INPUT, MX_OUT },
        InteractiveRow{ "MxorderTerminal", "mxorder", true, MX_INPUT, MX_OUT }),
    RowName());

// fonthex with standard descriptors closed: its output file is never one of them.
TEST(FonthexDescriptors, ClosedInputAndOutputLeaveTheOutputFileExact)
{
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path().string();
    const std::string font = fixture("font.pfb");
    const RunResult plain = run_program(program_path("fonthex"), { font, "plain.pfa" }, options);
    ASSERT_EQ(plain.status, 0);
    options.closed = { 0, 1 };
    const RunResult r = run_program(program_path("fonthex"), { "-v", font, "out.pfa" }, options);
    EXPECT_EQ(r.err, "fonthex" + BAD_FD);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir.file("out.pfa")), read_file(dir.file("plain.pfa")));
}

TEST(FonthexDescriptors, ClosedErrorKeepsMessagesOutOfTheOutputFile)
{
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path().string();
    options.closed = { 2 };
    const RunResult r
        = run_program(program_path("fonthex"), { fixture("small.pool"), "out.pfa" }, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir.file("out.pfa")), "");
}

// Memory that runs out, in copies of the programs built without the sanitizers (whose
// allocator can't be replaced; the coverage build runs the programs themselves) with the
// allocations failing from a given size on, and threads that can't start.
struct MemoryRow {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::string env;
    std::string err;
    int status;
    std::string out = {};
};

void PrintTo(const MemoryRow& row, std::ostream* os)
{
    *os << row.name;
}

class OutOfResources : public ::testing::TestWithParam<MemoryRow> { };

TEST_P(OutOfResources, EndsWithItsMessageAndStatus)
{
    const MemoryRow& row = GetParam();
    RunOptions options;
    options.cwd = fixtures().path().string();
    options.env = { std::string("LD_PRELOAD=") + FAILALLOC, row.env };
    const RunResult r = run_program(std::string(PLAIN_PATH) + row.program, row.args, options);
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(r.status, row.status);
}

// A name longer than any other allocation of the program, so that only its copy fails.
std::string long_name(const std::string& name)
{
    std::string path;
    while (path.size() < 20000)
        path += "./";
    return path + name;
}

INSTANTIATE_TEST_SUITE_P(Programs, OutOfResources,
    ::testing::Values(MemoryRow{ "IdxmergeStrings", "idxmerge", { "small.lst" },
                          "FAIL_MALLOC_MIN=8192", "idxmerge: Not enough room for strings!\n", 255 },
        MemoryRow{ "IdxmergeNodes", "idxmerge", { "small.lst" }, "FAIL_CALLOC_MIN=1",
            "idxmerge: Not enough room for nodes!\n", 254 },
        // Both threads' stores run out: the run ends with the main thread's message.
        MemoryRow{ "IdxmergeBothThreadsStrings", "idxmerge", { "small.lst", "small.lst" },
            "FAIL_MALLOC_MIN=8192", "idxmerge: Not enough room for strings!\n", 255 },
        // The helper thread reads the second listing; its stores run out after the first
        // listing's message.
        MemoryRow{ "IdxmergeHelperStrings", "idxmerge", { "missing.lst", "small.lst" },
            "FAIL_MALLOC_MIN=8192",
            "idxmerge: Couldn't open file missing.lst for reading!\n"
            "idxmerge: Not enough room for strings!\n",
            255 },
        // Without threads, idxmerge reads and writes everything itself.
        MemoryRow{ "IdxmergeWithoutThreads", "idxmerge", { "small.lst", "small.lst" },
            "FAIL_THREADS=1", "", 0,
            "\\input idxmergemac\n\\I\\\\{buffer}\\unskip, {\\sc SMALL}~3, 7\n"
            "\\unskip, {\\sc SMALL}~3, 7.\n\\fin\n" },
        MemoryRow{ "Fonthex", "fonthex", { long_name("font.pfb") }, "FAIL_MALLOC_MIN=16384",
            "Out of memory\n", 1 },
        MemoryRow{ "TrovelInStrnum", "strnum", { long_name("big") }, "FAIL_MALLOC_MIN=16384",
            "strnum: out of memory (20009 bytes)\n", 1 }),
    RowName());

} // namespace
