// Test support shared by every program's black-box tests: run a built program as a
// process and capture what it wrote, and a temporary directory per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RunOptions {
    std::string input = {}; // bytes written to standard input
    std::optional<std::string> argv0 = {}; // argv[0]; default: the program's path
    std::optional<std::string> cwd = {}; // working directory; default: the test's
    std::optional<std::string> stdin_path = {}; // read standard input from this file instead
    std::optional<std::string> stdout_path = {}; // write standard output to this file (/dev/full)
    int stdout_fd = -1; // or to this descriptor of the test's (a sealed memfd)
    bool stderr_to_stdout = false; // both streams into `out`, as 2>&1 does
    std::vector<int> closed = {}; // standard descriptors the program starts without
    std::vector<std::string> env = {}; // "NAME=value" added to the program's environment
    int timeout_seconds = 120; // a program still running then fails the test
};

struct RunResult {
    std::string out; // standard output, bytes
    std::string err; // standard error, bytes
    int status = -1; // exit status; -1 when the program did not exit normally
};

// Path of a program of the suite under test: in the directory SUITE_PROGRAMS names (each
// build's tests point it at that build's bin/), else in this harness build's own bin/.
std::string program_path(std::string_view name);

// Path of a file of the build under test by its place in the build directory, such as
// tests/lib_probe or fuzz/fuzz_idxmerge: under SUITE_BUILD_DIR (each build's tests set it),
// else in this harness build.
std::string build_file(std::string_view path);

// Path of the same program built without sanitizers (SUITE_PLAIN_PROGRAMS), for the rows
// that preload an allocator of their own.
std::string plain_program_path(std::string_view name);

// Whether the programs under test carry AddressSanitizer (SUITE_SANITIZED), whose
// allocation limit a few cases use.
bool programs_sanitized();

// Whether the programs under test have the C++ run-time library's pieces linked in
// (SUITE_RUNTIME_LINKED_IN), as every build but the sanitizer and coverage ones does.
bool programs_link_runtime_in();

// Runs the program at `path` with `args`. Death by a signal (a sanitizer report included)
// or a timeout is recorded as a test failure, with the status left at -1.
RunResult run_program(
    const std::string& path, const std::vector<std::string>& args, const RunOptions& options = {});

// Starts the program with standard input a pipe that stays open, standard output a pipe
// or (with `terminal`) a pseudo-terminal in raw mode; writes `input` and returns what the
// program wrote to standard output while its input was still open: as soon as that is as
// long as `expected`, or after `seconds`. The program is then given the end of its input
// and must exit with status 0.
std::string output_while_input_open(std::string_view name, std::string_view input,
    std::string_view expected, bool terminal, double seconds = 10);

// Shorthand: run_program(program_path(name), args, {.input = input}).
RunResult run_suite(
    std::string_view name, const std::vector<std::string>& args, std::string_view input = {});

// Sizes of sparse files (TempDir::sparse) one byte past the offsets that 32-bit machines
// once could not pass.
constexpr std::uint64_t PAST_2_GIB = 0x80000001;
constexpr std::uint64_t PAST_4_GIB = 0x100000001;

// A directory made for one test and removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Path of `name` inside the directory, as a string.
    std::string file(std::string_view name) const;
    // Writes `bytes` to `name` inside the directory and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const;
    // Makes `name` a file of `size` bytes, `head` at its start, `tail` at its end and zero
    // bytes between, left as a hole that takes no disk; returns its path.
    std::string sparse(std::string_view name, std::uint64_t size, std::string_view head,
        std::string_view tail = {}) const;

private:
    std::filesystem::path path_;
};

// Whole contents of a file as bytes (empty when it can't be read).
std::string read_file(const std::string& path);

// A file that a run finds in its directory: these bytes, or a directory when there are none.
struct File {
    std::string name;
    std::optional<std::string> bytes = {};
};

// One black-box case of a table: what a run is given, and what it must write and return.
// Rows are written with designated initializers, one a line; a stream left out is
// expected empty and a status left out is 0.
struct Row {
    std::string name;
    std::string program = {}; // for tables over several programs; else the table's own
    std::vector<std::string> args = {};
    std::string input = {}; // standard input, or a file's bytes where the table says so
    // What some tables give a run besides; each such table says how it uses them.
    std::vector<File> files = {}; // made in the run's directory before it starts
    std::string stdin_file = {}; // a file of the table's as standard input, instead of `input`
    int read_at = 0; // in tables of injected read errors: which read of stdin_file fails
    std::vector<std::string> env = {}; // "NAME=value" added to the program's environment
    std::string out = {};
    std::string err = {};
    int status = 0;
};

void PrintTo(const Row& row, std::ostream* os);

// Runs the built program `program` (row.program when empty) with the row's arguments, its
// input on standard input and its settings added to the environment.
RunResult run_row(const Row& row, std::string_view program = {}, RunOptions options = {});

// Checks a run's standard output, standard error and exit status against the row.
void expect_run(const RunResult& result, const Row& row);

// The fixture of every table of rows; each table names it for its behaviour, for example
// `using Streams = RowTest;`.
class RowTest : public ::testing::TestWithParam<Row> { };

// Every program of the suite, for the tables that run each of them.
inline const std::vector<std::string> PROGRAMS = { "idxmerge", "mxorder", "strnum", "xlatdump",
    "rasterext", "fonthex", "stepcalc", "entxlat", "entxlat5", "entxlats", "permoct" };
// The entity converters: one source built three times.
inline const std::vector<std::string> CONVERTERS = { "entxlat", "entxlat5", "entxlats" };

// Names a parameterised test over PROGRAMS after its program.
struct ProgramName {
    std::string operator()(const ::testing::TestParamInfo<std::string>& program) const
    {
        return program.param;
    }
};

// Names a parameterised test after its row: the row type's `name` member.
struct RowName {
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row>& row) const
    {
        return row.param.name;
    }
};
