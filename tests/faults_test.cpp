// Every program when the system around it fails: output that can't be written, standard
// descriptors that are closed, input that can't be read (at the first read and in the
// middle), memory that runs out, a reader at a terminal or a pipe waiting for output, and
// a fatal message that must come after the output it follows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <list>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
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
    std::string long_pool = pool;
    for (int i = 0; i < 6000; ++i)
        long_pool += "05hello\n";
    dir.write("long.pool", long_pool + "*123\n");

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
    dir.write("big-cut.xlt", table.substr(0, std::size_t{ 20000 } * 4));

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
    dir.write("short.pfb", font.substr(0, 300));

    std::string text;
    while (text.size() < 300000)
        text += "plain text &U-00e9; more text\n";
    dir.write("text", text);
    // The first read block ends inside a reference.
    dir.write("cut.text", std::string(131068, 'a') + "&U-00e9;\n");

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
    dir.write("trailing.pbm", "P4\n8 1\n\x10" + std::string(300000, 't'));

    dir.write("small.lst", "\\def\\title{SMALL}\n");
    dir.write("big.lst", "\\def\\title{BIG}\n");
    std::string index;
    for (int i = 0; index.size() < 300000; ++i)
        index += "\\I\\\\{key" + std::to_string(i) + "}, " + std::to_string(i % 50 + 1) + ".\n";
    dir.write("big.idx", index);
    dir.write("small.idx", "\\I\\\\{buffer}, 3, 7.\n");
    std::string junk;
    for (int i = 0; i < 300; ++i)
        junk += "junk line " + std::to_string(i) + "\n";
    dir.write("lfifo.idx", junk + "\\I  {y}, 2.\n");
    dir.write("ififo.lst", "\\def\\title{JUNK}\n");
    mkfifo(dir.file("fifo.lst").c_str(), 0600); // nobody writes it
    // The first read block ends just before the newline of the entry for b.
    dir.write("cut.lst", "\\def\\title{CUT}\n");
    dir.write(
        "cut.idx", "\\I  {a}, 1.\n" + std::string(65513, '\n') + "\\I  {b}, 2.\n\\I  {c}, 3.\n");
    return dir;
}

std::string fixture(const std::string& name)
{
    return fixtures().file(name);
}

// The fault table's rows run in the fixtures' directory, with the fixture `stdin_file` as
// standard input; "{prog}" in a row's `err` stands for the program's path.
RunOptions in_fixtures(const Row& row)
{
    RunOptions options;
    options.cwd = fixtures().path().string();
    if (!row.stdin_file.empty())
        options.stdin_path = fixture(row.stdin_file);
    return options;
}

void expect_fault(const RunResult& result, Row row)
{
    const std::string mark = "{prog}";
    const std::string path = program_path(row.program);
    for (std::size_t at = row.err.find(mark); at != std::string::npos; at = row.err.find(mark))
        row.err.replace(at, mark.size(), path);
    expect_run(result, row);
}

const std::string NO_SPACE = ": write error: No space left on device\n";
const std::string BAD_FD = ": write error: Bad file descriptor\n";
const std::string NOT_PERMITTED = ": write error: Operation not permitted\n";
const std::string EIO_TEXT = "Input/output error";

// The rows of a table of lost writes: a row that leaves its message out expects the
// program's write-error message for `cause` alone, and one that leaves its status out
// expects 1.
std::vector<Row> lost_writes(const std::string& cause, std::vector<Row> rows)
{
    for (Row& row : rows) {
        if (row.err.empty())
            row.err = row.program + cause;
        if (row.status == 0)
            row.status = 1;
    }
    return rows;
}

std::vector<std::string> many_steps()
{
    std::vector<std::string> steps(3000, "1");
    return steps;
}

// Output into /dev/full, small and larger than any buffer: the cause is named, status 1.
using FullDisk = RowTest;

TEST_P(FullDisk, ReportsItsCause)
{
    RunOptions options = in_fixtures(GetParam());
    options.stdout_path = "/dev/full";
    expect_fault(run_row(GetParam(), {}, options), GetParam());
}

const std::vector<Row> FULL_DISK = lost_writes(NO_SPACE,
    {
        { .name = "IdxmergeSmall", .program = "idxmerge", .args = { "small.lst" } },
        { .name = "IdxmergeLarge", .program = "idxmerge", .args = { "big.lst" } },
        { .name = "MxorderSmall", .program = "mxorder", .stdin_file = "small.mx" },
        { .name = "MxorderFailedCheckKeepsItsStatus",
            .program = "mxorder",
            .stdin_file = "check.mx",
            .err = "mxorder" + NO_SPACE + "missing '!'!\nxyz\n",
            .status = 255 },
        { .name = "MxorderLarge", .program = "mxorder", .stdin_file = "big.mx" },
        { .name = "StrnumSmall", .program = "strnum", .args = { "small.pool" } },
        { .name = "StrnumLarge", .program = "strnum", .args = { "big.pool" } },
        { .name = "StrnumFailure",
            .program = "strnum",
            .args = { "bad.pool" },
            .err = "strnum" + NO_SPACE + "! That POOL line was too short\n" },
        { .name = "StrnumHelp", .program = "strnum", .args = { "--help" } },
        { .name = "StrnumVersion", .program = "strnum", .args = { "--version" } },
        { .name = "XlatdumpSmall", .program = "xlatdump", .args = { "small.xlt" } },
        { .name = "XlatdumpFailure",
            .program = "xlatdump",
            .args = { "many.xlt" },
            .err = "xlatdump" + NO_SPACE + "xlatdump: fatal: Too many tables.\n" },
        { .name = "XlatdumpLarge", .program = "xlatdump", .args = { "big.xlt" } },
        // The dump stops at its first lost block, long before the table's cut end.
        { .name = "XlatdumpLargeCut", .program = "xlatdump", .args = { "big-cut.xlt" } },
        { .name = "Rasterext", .program = "rasterext", .args = { "image.pbm" } },
        { .name = "RasterextHelp", .program = "rasterext", .args = { "-h" } },
        { .name = "RasterextVersion", .program = "rasterext", .args = { "-V" } },
        { .name = "FonthexVerbose", .program = "fonthex", .args = { "-v", "font.pfb", "out.pfa" } },
        { .name = "FonthexOutputFile", .program = "fonthex", .args = { "font.pfb", "/dev/full" } },
        { .name = "StepcalcSmall", .program = "stepcalc", .args = { "0" } },
        { .name = "StepcalcReverse", .program = "stepcalc", .args = { "-r", "1", "2" } },
        { .name = "StepcalcLarge", .program = "stepcalc", .args = many_steps() },
        { .name = "FonthexFailureKeepsItsMessage",
            .program = "fonthex",
            .args = { "small.pool", "/dev/full" },
            .err = "small.pool: not a pfb file.\n" },
        // The hexadecimal lines still waiting for the file go first, and are lost.
        { .name = "FonthexFaultAfterLostOutput",
            .program = "fonthex",
            .args = { "short.pfb", "/dev/full" },
            .err = "fonthex" + NO_SPACE + "short.pfb: premature end of file.\n" },
        { .name = "EntxlatEmpty", .program = "entxlat", .stdin_file = "empty" },
        { .name = "EntxlatSmall", .program = "entxlat", .stdin_file = "small.pool" },
        { .name = "EntxlatLarge", .program = "entxlat", .stdin_file = "text" },
        { .name = "Entxlat5", .program = "entxlat5", .stdin_file = "text" },
        { .name = "Entxlats", .program = "entxlats", .stdin_file = "text" },
        { .name = "Permoct",
            .program = "permoct",
            .args = { "=", "small.pool" },
            .err = "{prog}" + NO_SPACE },
        { .name = "PermoctHelp",
            .program = "permoct",
            .args = { "--help" },
            .err = "{prog}" + NO_SPACE },
    });
INSTANTIATE_TEST_SUITE_P(Programs, FullDisk, ::testing::ValuesIn(FULL_DISK), RowName());

// A write error other than a full disk (a memfd sealed against writing, EPERM): the message
// names its own cause.
using SealedOutput = RowTest;

TEST_P(SealedOutput, ReportsItsCause)
{
    RunOptions options = in_fixtures(GetParam());
    options.stdout_fd = memfd_create("sealed", MFD_ALLOW_SEALING);
    ASSERT_EQ(fcntl(options.stdout_fd, F_ADD_SEALS, F_SEAL_WRITE), 0);
    const RunResult r = run_row(GetParam(), {}, options);
    close(options.stdout_fd);
    expect_fault(r, GetParam());
}

const std::vector<Row> SEALED = lost_writes(NOT_PERMITTED,
    {
        { .name = "Entxlat", .program = "entxlat", .stdin_file = "text" },
        { .name = "Strnum", .program = "strnum", .args = { "big.pool" } },
        { .name = "Idxmerge", .program = "idxmerge", .args = { "big.lst" } },
        { .name = "Xlatdump", .program = "xlatdump", .args = { "big.xlt" } },
    });
INSTANTIATE_TEST_SUITE_P(Programs, SealedOutput, ::testing::ValuesIn(SEALED), RowName());

// Started with standard output closed: a write to it is a write error.
using ClosedOutput = RowTest;

TEST_P(ClosedOutput, ReportsItsCause)
{
    RunOptions options = in_fixtures(GetParam());
    options.closed = { 1 };
    expect_fault(run_row(GetParam(), {}, options), GetParam());
}

const std::vector<Row> CLOSED_OUTPUT = lost_writes(BAD_FD,
    {
        { .name = "Idxmerge", .program = "idxmerge", .args = { "small.lst" } },
        { .name = "IdxmergeLarge", .program = "idxmerge", .args = { "big.lst" } },
        { .name = "Mxorder", .program = "mxorder", .stdin_file = "big.mx" },
        { .name = "Strnum", .program = "strnum", .args = { "small.pool" } },
        { .name = "Xlatdump", .program = "xlatdump", .args = { "small.xlt" } },
        { .name = "Rasterext", .program = "rasterext", .args = { "image.pbm" } },
        { .name = "Stepcalc", .program = "stepcalc", .args = { "0" } },
        { .name = "Entxlat", .program = "entxlat", .stdin_file = "small.pool" },
        { .name = "Permoct",
            .program = "permoct",
            .args = { "=", "small.pool" },
            .err = "{prog}" + BAD_FD },
    });
INSTANTIATE_TEST_SUITE_P(Programs, ClosedOutput, ::testing::ValuesIn(CLOSED_OUTPUT), RowName());

// A read that fails, at the first read and in the middle of the input: reported with the
// system's text after what was produced so far, never taken for the end of the input.
// strace fails the `read_at`-th read of the fixture `stdin_file`, whatever else the program
// reads; a program that reads its input from a file named in its arguments is given that
// file as standard input too, and leaves it unread. A run that fails wrote the start of
// the whole output, never all of it; one that goes on (status 0) writes an output of its
// own, the row's `out` where it gives one.
using ReadError = RowTest;

TEST_P(ReadError, ReportsItsCause)
{
    const Row& row = GetParam();
    const std::string path = program_path(row.program);
    std::vector<std::string> args
        = { "-f", "-qq", "-o", "/dev/null", "-P", fixture(row.stdin_file), "-e", "trace=read", "-e",
              "inject=read:error=EIO:when=" + std::to_string(row.read_at), path };
    args.insert(args.end(), row.args.begin(), row.args.end());
    const RunResult r = run_program("/usr/bin/strace", args, in_fixtures(row));
    if (row.status != 0) {
        const RunResult whole = run_row(row, {}, in_fixtures(row));
        EXPECT_EQ(whole.out.substr(0, r.out.size()), r.out);
        EXPECT_TRUE(r.out.empty() || r.out.size() < whole.out.size()) << r.out;
    }
    if (!row.out.empty()) {
        EXPECT_EQ(r.out, row.out);
    }
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(r.status, row.status);
}

// Each row twice: "First", where the first read fails, and "Middle", where read `read_at`
// (a later one) does.
std::vector<Row> at_first_and_middle(std::vector<Row> rows)
{
    std::vector<Row> both;
    for (Row& row : rows) {
        both.push_back(row);
        both.back().name += "First";
        both.back().read_at = 1;
        row.name += "Middle";
        both.push_back(row);
    }
    return both;
}

std::string read_error(const std::string& program)
{
    return program + ": read error: " + EIO_TEXT + "\n";
}

std::vector<Row> read_errors()
{
    std::vector<Row> rows = at_first_and_middle({
        { .name = "Mxorder",
            .program = "mxorder",
            .stdin_file = "big.mx",
            .read_at = 2,
            .err = read_error("mxorder"),
            .status = 1 },
        { .name = "Entxlat",
            .program = "entxlat",
            .stdin_file = "text",
            .read_at = 2,
            .err = read_error("entxlat"),
            .status = 1 },
        { .name = "Strnum",
            .program = "strnum",
            .args = { "big.pool" },
            .stdin_file = "big.pool",
            .read_at = 3,
            .err = "! Read error on the POOL file: " + EIO_TEXT + "\n",
            .status = 1 },
        { .name = "Xlatdump",
            .program = "xlatdump",
            .args = { "big.xlt" },
            .stdin_file = "big.xlt",
            .read_at = 2,
            .err = "xlatdump: fatal: Read error: " + EIO_TEXT + ".\n",
            .status = 1 },
        { .name = "Rasterext",
            .program = "rasterext",
            .args = { "image.pbm" },
            .stdin_file = "image.pbm",
            .read_at = 3,
            .err = "rasterext: ERROR -- read error on image.pbm: " + EIO_TEXT + "\n",
            .status = 1 },
    });
    rows.insert(rows.end(),
        {
            { .name = "EntxlatsMiddle",
                .program = "entxlats",
                .stdin_file = "text",
                .read_at = 2,
                .err = read_error("entxlats"),
                .status = 1 },
            // idxmerge warns about a file it can't read, writes the master index of the rest, and
            // succeeds.
            { .name = "IdxmergeListingFirst",
                .program = "idxmerge",
                .args = { "big.lst" },
                .stdin_file = "big.lst",
                .read_at = 1,
                .err = "idxmerge: Couldn't read file big.lst!\n" },
            { .name = "IdxmergeIndexMiddle",
                .program = "idxmerge",
                .args = { "big.lst" },
                .stdin_file = "big.idx",
                .read_at = 2,
                .err = "idxmerge: Couldn't read file big.idx!\n" },
            // The line that the failed read cut short is dropped, and the next listing is read.
            { .name = "IdxmergeIndexCutLine",
                .program = "idxmerge",
                .args = { "cut.lst", "small.lst" },
                .stdin_file = "cut.idx",
                .read_at = 2,
                .out = "\\input idxmergemac\n\\I{a}\\unskip, {\\sc CUT}~1.\n"
                       "\\I\\\\{buffer}\\unskip, {\\sc SMALL}~3, 7.\n\\fin\n",
                .err = "idxmerge: Couldn't read file cut.idx!\n" },
            // Data after the image, more than one read of it: the box is not written.
            { .name = "RasterextAfterImage",
                .program = "rasterext",
                .args = { "trailing.pbm" },
                .stdin_file = "trailing.pbm",
                .read_at = 2,
                .err = "rasterext: ERROR -- read error on trailing.pbm: " + EIO_TEXT + "\n",
                .status = 1 },
            { .name = "FonthexFirst",
                .program = "fonthex",
                .args = { "font.pfb", "out.pfa" },
                .stdin_file = "font.pfb",
                .read_at = 1,
                .err = "font.pfb: read error: " + EIO_TEXT + ".\n",
                .status = 1 },
            { .name = "FonthexMiddle",
                .program = "fonthex",
                .args = { "-v", "font.pfb", "out.pfa" },
                .stdin_file = "font.pfb",
                .read_at = 3,
                .err = "font.pfb: read error: " + EIO_TEXT + ".\n",
                .status = 1 },
        });
    // A read that fails with a reference cut by the end of the first block: the text before
    // it is written, the reference is not taken for text.
    for (const std::string& program : CONVERTERS)
        rows.push_back({ .name = program + "CutReference",
            .program = program,
            .stdin_file = "cut.text",
            .read_at = 2,
            .out
            = "\\def\\CNSpreproc{" + program + " (Norvane ver. 4.8.4)}" + std::string(131068, 'a'),
            .err = read_error(program),
            .status = 1 });
    return rows;
}
INSTANTIATE_TEST_SUITE_P(Programs, ReadError, ::testing::ValuesIn(read_errors()), RowName());

// With standard output and standard error on one pipe, a fatal message comes after the
// output it follows. The rows give the message and the status; the output is what the
// program writes alone, which the rows leave out.
using MessageOrder = RowTest;

TEST_P(MessageOrder, MessageComesAfterTheOutput)
{
    const Row& row = GetParam();
    RunOptions options = in_fixtures(row);
    const RunResult apart = run_row(row, {}, options);
    ASSERT_NE(apart.out, "");
    expect_run(apart, { .name = row.name, .out = apart.out, .err = row.err, .status = row.status });
    options.stderr_to_stdout = true;
    expect_run(run_row(row, {}, options),
        { .name = row.name, .out = apart.out + row.err, .status = row.status });
}

const Row MESSAGE_ORDER[] = {
    { .name = "Strnum",
        .program = "strnum",
        .args = { "bad.pool" },
        .err = "! That POOL line was too short\n",
        .status = 1 },
    { .name = "Xlatdump",
        .program = "xlatdump",
        .args = { "cut.xlt" },
        .err = "xlatdump: fatal: Unexpected end of file.\n",
        .status = 1 },
    { .name = "Mxorder",
        .program = "mxorder",
        .stdin_file = "broken.mx",
        .err = "missing right brace!\n+ b \\9{b 2\n",
        .status = 248 },
    { .name = "Fonthex",
        .program = "fonthex",
        .args = { "-v", "cut.pfb", "out.pfa" },
        .err = "cut.pfb: premature end of file.\n",
        .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(Programs, MessageOrder, ::testing::ValuesIn(MESSAGE_ORDER), RowName());

// Filters write what they have converted before they wait for more input, into a pipe and
// to a terminal.
using Interactive = RowTest;

TEST_P(Interactive, OutputArrivesThroughPipe)
{
    const Row& row = GetParam();
    EXPECT_EQ(output_while_input_open(row.program, row.input, row.out, false), row.out);
}

TEST_P(Interactive, OutputArrivesAtTerminal)
{
    const Row& row = GetParam();
    EXPECT_EQ(output_while_input_open(row.program, row.input, row.out, true), row.out);
}

const std::string BANNER_END = " (Norvane ver. 4.8.4)}";
const std::string CONVERTED = "a\x7f"
                              "72\x7fUTF8\x7f\x7f\"000\x7f\"0E9\x7f\n";

std::vector<Row> interactive()
{
    std::vector<Row> rows = {
        // What has arrived ends on a whole double-byte character.
        { .name = "EntxlatsDoubleByte",
            .program = "entxlats",
            .input = "a\x88\x9f",
            .out = "\\def\\CNSpreproc{entxlats" + BANNER_END
                + "a\x7f\x88\x7f"
                  "159\x7f" },
        { .name = "Entxlat5DoubleByte",
            .program = "entxlat5",
            .input = "a\xa4\x40",
            .out = "\\def\\CNSpreproc{entxlat5" + BANNER_END
                + "a\x7f\xa4\x7f"
                  "64\x7f" },
        { .name = "Mxorder",
            .program = "mxorder",
            .input = "!1\n+ k \\9{k} 1\n!2\n",
            .out = "k \\9{k} 1\n\\donewithpage1\n" },
    };
    for (const std::string& program : CONVERTERS)
        rows.push_back({ .name = program,
            .program = program,
            .input = "a&U-00e9;\n",
            .out = std::string("\\def\\CNSpreproc{")
                       .append(program)
                       .append(BANNER_END)
                       .append(CONVERTED) });
    return rows;
}
INSTANTIATE_TEST_SUITE_P(Filters, Interactive, ::testing::ValuesIn(interactive()), RowName());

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
// allocations failing from a given size on (the row's `env`, read by the shim
// tests/failalloc.cpp), and standard output whose writes come short or whose close or flush
// fails. The row's `files` are FIFOs in the fixtures' directory, each fed its bytes by a
// writer of the test's, as a listing or index that comes through a pipe: a listing's writer
// stays until the run ends (idxmerge reads it only up to the title), an index's goes.
using OutOfResources = RowTest;

class FifoWriter {
public:
    FifoWriter(std::string path, const std::string& bytes)
        : path_(std::move(path))
    {
        mkfifo(path_.c_str(), 0600);
        thread_ = std::thread([this, bytes] {
            fd_ = open(path_.c_str(), O_WRONLY);
            for (std::size_t at = 0; fd_ >= 0 && at < bytes.size();) {
                const ssize_t n = write(fd_, bytes.data() + at, bytes.size() - at);
                at = n > 0 ? at + static_cast<std::size_t>(n) : bytes.size();
            }
            if (!path_.ends_with(".lst") && fd_ >= 0) {
                close(fd_);
                fd_ = -1;
            }
        });
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;
    ~FifoWriter()
    {
        // A writer still waiting for its reader is let go.
        close(open(path_.c_str(), O_RDONLY | O_NONBLOCK));
        thread_.join();
        if (fd_ >= 0)
            close(fd_);
        unlink(path_.c_str());
    }

private:
    std::string path_;
    int fd_ = -1;
    std::thread thread_;
};

TEST_P(OutOfResources, EndsWithItsMessageAndStatus)
{
    const Row& row = GetParam();
    RunOptions options = in_fixtures(row);
    options.env = { std::string("LD_PRELOAD=") + FAILALLOC };
    options.input = row.input;
    options.env.insert(options.env.end(), row.env.begin(), row.env.end());
    options.timeout_seconds = 10; // every row ends at once
    std::list<FifoWriter> writers;
    for (const File& f : row.files)
        writers.emplace_back(fixture(f.name), f.bytes.value_or(""));
    expect_run(run_program(plain_program_path(row.program), row.args, options), row);
}

// What idxmerge says of the faulty lines of lfifo.idx, here named `index`: more than a
// small buffer holds.
std::string junk_messages(const std::string& index)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "idxmerge: couldn't deal with `junk line ...' in file " + index + "!\n";
    return text;
}

// A name longer than any other allocation of the program, so that only its copy fails.
std::string long_name(const std::string& name)
{
    std::string path;
    while (path.size() < 20000)
        path += "./";
    return path + name;
}

// entxlat's output, many times the shim's largest write, written in short writes.
Row short_writes()
{
    Row row = { .name = "EntxlatShortWrites",
        .program = "entxlat",
        .env = { "FAIL_WRITE_MAX=300" },
        .out = "\\def\\CNSpreproc{entxlat" + BANNER_END };
    for (int i = 0; i < 20000; ++i) {
        row.input += "line " + std::to_string(i) + " &U-00e9;\n";
        row.out += "line " + std::to_string(i) + " " + CONVERTED.substr(1);
    }
    return row;
}

// idxmerge's result when memory runs out at its messages' size, with the listing or the
// index `fifo` (of the row's `files`) a FIFO: read once, as any other file.
Row fifo_read_once(const std::string& name, const std::string& fifo)
{
    const std::string index = fifo.substr(0, fifo.size() - 3) + "idx";
    return { .name = name,
        .program = "idxmerge",
        .args = { "small.lst", fifo.substr(0, fifo.size() - 3) + "lst" },
        .files
        = { { fifo, fifo == index ? read_file(fixture("lfifo.idx")) : "\\def\\title{JUNK}\n" } },
        .env = { "FAIL_MALLOC_MIN=12288" },
        .out = "\\input idxmergemac\n\\I\\\\{buffer}\\unskip, {\\sc SMALL}~3, 7.\n"
               "\\I{y}\\unskip, {\\sc JUNK}~2.\n\\fin\n",
        .err = junk_messages(index) };
}

const Row OUT_OF_RESOURCES[] = {
    { .name = "IdxmergeStrings",
        .program = "idxmerge",
        .args = { "small.lst" },
        .env = { "FAIL_MALLOC_MIN=8192" },
        .err = "idxmerge: Not enough room for strings!\n",
        .status = 255 },
    { .name = "IdxmergeNodes",
        .program = "idxmerge",
        .args = { "small.lst" },
        .env = { "FAIL_CALLOC_MIN=1" },
        .err = "idxmerge: Not enough room for nodes!\n",
        .status = 254 },
    // The message of the listing before comes first.
    { .name = "IdxmergeStringsAfterMessage",
        .program = "idxmerge",
        .args = { "missing.lst", "small.lst" },
        .env = { "FAIL_MALLOC_MIN=8192" },
        .err = "idxmerge: Couldn't open file missing.lst for reading!\n"
               "idxmerge: Not enough room for strings!\n",
        .status = 255 },
    // The stores run out in big.idx, before the FIFO nobody writes: the run ends at once.
    { .name = "IdxmergeBeforeFifo",
        .program = "idxmerge",
        .args = { "big.idx", "fifo.lst" },
        .env = { "FAIL_MALLOC_MIN=8192" },
        .err = "idxmerge: (no title found in file big.idx)\n"
               "idxmerge: Not enough room for strings!\n",
        .status = 255 },
    fifo_read_once("IdxmergeFifoListing", "lfifo.lst"),
    fifo_read_once("IdxmergeFifoIndex", "ififo.idx"),
    { .name = "Fonthex",
        .program = "fonthex",
        .args = { long_name("font.pfb") },
        .env = { "FAIL_MALLOC_MIN=16384" },
        .err = "Out of memory\n",
        .status = 1 },
    // Writes to a pipe may be interrupted or take part of what they are given: each is
    // retried until all is written.
    short_writes(),
    // A close of standard output that fails: its cause is named.
    { .name = "EntxlatCloseFails",
        .program = "entxlat",
        .input = "a",
        .env = { "FAIL_CLOSE=1" },
        .out = "\\def\\CNSpreproc{entxlat" + BANNER_END + "a",
        .err = "entxlat" + NO_SPACE,
        .status = 1 },
    // A block whose write fails, and later ones that could go: the run must not end as if
    // the output were whole, nor write it with a hole.
    { .name = "StrnumWriteFailsOnce",
        .program = "strnum",
        .args = { "long.pool" },
        .env = { "FAIL_WRITE_ONCE=1" },
        .err = "strnum: write error: " + EIO_TEXT + "\n",
        .status = 1 },
    // A write lost before the last flush, which succeeds: the error flag still tells.
    { .name = "EntxlatErrorFlag",
        .program = "entxlat",
        .input = "a",
        .env = { "FAIL_FLUSHED=1" },
        .out = "\\def\\CNSpreproc{entxlat" + BANNER_END + "a",
        .err = "entxlat: write error: " + EIO_TEXT + "\n",
        .status = 1 },
    { .name = "TrovelInStrnum",
        .program = "strnum",
        .args = { long_name("big") },
        .env = { "FAIL_MALLOC_MIN=16384" },
        .err = "strnum: out of memory (20009 bytes)\n",
        .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(
    Programs, OutOfResources, ::testing::ValuesIn(OUT_OF_RESOURCES), RowName());

// A build script starts a program per file, so each starts with the C library alone (the
// maths library and the loader beside it): no C++ run-time library, no thread or atomic
// library. The sanitizer and coverage builds bring their run-time libraries, and may.
using SharedLibraries = ::testing::TestWithParam<std::string>;

TEST_P(SharedLibraries, OnlyTheCLibrary)
{
    if (!programs_link_runtime_in())
        GTEST_SKIP() << "a build with run-time libraries of its own";
    // readelf reads any machine's programs; a static one has no dynamic section.
    RunResult r = run_program(READELF, { "-d", program_path(GetParam()) });
    std::string others;
    for (std::size_t at = r.out.find("(NEEDED)"); at != std::string::npos;
         at = r.out.find("(NEEDED)", at + 1)) {
        const std::size_t open = r.out.find('[', at);
        const std::string name = r.out.substr(open + 1, r.out.find(']', open) - open - 1);
        if (!name.starts_with("libc.so.") && !name.starts_with("libm.so.")
            && !name.starts_with("ld-"))
            others += name + "\n";
    }
    r.out = others;
    expect_run(r, { .name = GetParam() });
}
INSTANTIATE_TEST_SUITE_P(Programs, SharedLibraries, ::testing::ValuesIn(PROGRAMS), ProgramName());

} // namespace
