/*
 * Runs the suite's built programs as child processes for black-box tests and collects what they
 * write. run_program forks, and exec_child connects the child's descriptors as RunOptions asks.
 * The parent then polls the pipes, feeding input and draining both output streams until they close
 * or the deadline passes, and reaps the child to turn its wait status into an exit status or a
 * test failure. output_while_input_open uses a pipe or a raw pseudo-terminal to capture what a
 * program emits before its input ends. The path helpers read environment variables and fall back
 * to build-time directories, and TempDir gives each test a directory it deletes afterwards.
 */
#include "program.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#ifndef SUITE_BUILD_DIR
#error "SUITE_BUILD_DIR must name the harness build's directory"
#endif

namespace {

void set_nonblocking(int fd)
{
    // With O_NONBLOCK set, reads and writes return EAGAIN instead of stalling the poll loop.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

double now_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The monotonic clock keeps wall-clock changes from moving deadlines; for example, 2 s and
    // 500000000 ns gives 2.5.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// In the child: wire the descriptors and exec; never returns.
[[noreturn]] void exec_child(const std::string& path, const std::vector<std::string>& args,
    const RunOptions& options, int in_fd, int out_fd, int err_fd)
{
    // A failed open leaves in_fd or out_fd at -1, and the check below then exits with status 127.
    if (options.stdin_path)
        in_fd = open(options.stdin_path->c_str(), O_RDONLY);
    if (options.stdout_path)
        out_fd = open(options.stdout_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // This check runs after stdout_path's, so stdout_fd wins when both are set.
    if (options.stdout_fd >= 0)
        out_fd = options.stdout_fd;
    if (in_fd < 0 || out_fd < 0)
        _exit(127);
    // dup2 clears close-on-exec on descriptors 0 to 2, so these survive execv while the O_CLOEXEC
    // pipe ends do not.
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(options.stderr_to_stdout ? out_fd : err_fd, 2);
    // This runs after the dup2 calls, so the listed standard descriptors stay closed in the
    // program.
    for (const int fd : options.closed)
        close(fd);
    // putenv keeps the pointer itself, and that is enough because options outlives this call,
    // which never returns.
    for (const std::string& setting : options.env)
        putenv(const_cast<char*>(setting.c_str()));
    // The parent ignores SIGPIPE; the program gets the default a shell would give it.
    std::signal(SIGPIPE, SIG_DFL);
    if (options.cwd && chdir(options.cwd->c_str()) != 0)
        _exit(127);
    // Sanitizer reports become SIGABRT, which the parent tells from a normal exit.
    setenv("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=0", 0);
    setenv("UBSAN_OPTIONS", "abort_on_error=1:halt_on_error=1:print_stacktrace=1", 0);
    std::vector<char*> argv;
    // execv wants non-const char pointers, so argv0 and the arguments are copied into local
    // strings first.
    std::string argv0 = options.argv0.value_or(path);
    argv.push_back(argv0.data());
    std::vector<std::string> copies(args);
    for (auto& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // This is reached only when execv fails.
    _exit(127);
}

// `name` in the directory `variable` names, else in `fallback`.
std::string in_directory(const char* variable, const char* fallback, std::string_view name)
{
    const char* dir = std::getenv(variable);
    // An unset or empty variable selects the fallback; for example, with SUITE_PROGRAMS unset,
    // "strnum" becomes SUITE_BUILD_DIR "/bin/strnum".
    return std::string(dir != nullptr && *dir != '\0' ? dir : fallback) + "/" + std::string(name);
}

bool variable_is(const char* variable, std::string_view value)
{
    const char* text = std::getenv(variable);
    return text != nullptr && text == value;
}

} // namespace

std::string program_path(std::string_view name)
{
    return in_directory("SUITE_PROGRAMS", SUITE_BUILD_DIR "/bin", name);
}

std::string build_file(std::string_view path)
{
    return in_directory("SUITE_BUILD_DIR", SUITE_BUILD_DIR, path);
}

std::string plain_program_path(std::string_view name)
{
    return in_directory("SUITE_PLAIN_PROGRAMS", SUITE_BUILD_DIR "/bin", name);
}

bool programs_sanitized()
{
    return variable_is("SUITE_SANITIZED", "address");
}

bool programs_link_runtime_in()
{
    return variable_is("SUITE_RUNTIME_LINKED_IN", "ON");
}

RunResult run_program(
    const std::string& path, const std::vector<std::string>& args, const RunOptions& options)
{
    int in_pipe[2];
    int out_pipe[2];
    int err_pipe[2];
    // O_CLOEXEC keeps these pipe ends out of any other process that is started while they are
    // open.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0
        || pipe2(err_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return {};
    }
    if (pid == 0)
        exec_child(path, args, options, in_pipe[0], out_pipe[1], err_pipe[1]);

    // The parent must close the child's write ends, or its reads would never see end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    set_nonblocking(in_pipe[1]);
    set_nonblocking(out_pipe[0]);
    set_nonblocking(err_pipe[0]);

    // A program that exits without reading its input must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);

    RunResult result;
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    // Closing the write end at once gives the child end of file on an empty input, and with
    // stdin_path the child never reads this pipe.
    if (options.input.empty() || options.stdin_path) {
        close(in_fd);
        in_fd = -1;
    }
    int out_fd = out_pipe[0];
    int err_fd = err_pipe[0];
    const double deadline = now_seconds() + options.timeout_seconds;
    bool timed_out = false;
    char buffer[65536];

    // The loop runs until both output pipes have closed; the input pipe may still be open when it
    // stops.
    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3];
        nfds_t count = 0;
        auto add = [&](int fd, short events) {
            if (fd >= 0)
                fds[count++] = pollfd{ fd, events, 0 };
        };
        add(in_fd, POLLOUT);
        add(out_fd, POLLIN);
        add(err_fd, POLLIN);
        // The poll timeout below is 1000 ms, so a timeout is noticed at most about one second
        // late.
        if (now_seconds() > deadline) {
            timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        // EINTR just repeats the pass, and any other poll error abandons the loop.
        if (poll(fds, count, 1000) < 0 && errno != EINTR)
            break;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            const int fd = fds[i].fd;
            if (fd == in_fd) {
                const ssize_t n
                    = write(fd, options.input.data() + written, options.input.size() - written);
                if (n > 0)
                    written += static_cast<std::size_t>(n);
                // EAGAIN means wait for room. With SIGPIPE ignored, a reader that went away shows
                // up as EPIPE, and that stops the input.
                if ((n < 0 && errno != EAGAIN) || written == options.input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
            } else {
                std::string& sink = fd == out_fd ? result.out : result.err;
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    sink.append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EAGAIN) {
                    close(fd);
                    (fd == out_fd ? out_fd : err_fd) = -1;
                }
            }
        }
    }
    // After a timeout breaks the loop, some descriptors may still be open.
    for (int fd : { in_fd, out_fd, err_fd })
        if (fd >= 0)
            close(fd);

    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) { }
    // After a timeout or a death by signal, result.status keeps its default of -1.
    if (timed_out) {
        ADD_FAILURE() << path << " ran longer than " << options.timeout_seconds << " s";
    } else if (WIFSIGNALED(wait_status)) {
        ADD_FAILURE() << path << " died by signal " << WTERMSIG(wait_status) << "\nstderr:\n"
                      << result.err;
    } else if (WIFEXITED(wait_status)) {
        result.status = WEXITSTATUS(wait_status);
    }
    return result;
}

RunResult run_suite(
    std::string_view name, const std::vector<std::string>& args, std::string_view input)
{
    RunOptions options;
    options.input = std::string(input);
    return run_program(program_path(name), args, options);
}

std::string output_while_input_open(std::string_view name, std::string_view input,
    std::string_view expected, bool terminal, double seconds)
{
    int in_pipe[2];
    int out_pair[2]; // what the program writes to, what the test reads from
    if (pipe2(in_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    // The pseudo-terminal makes the program's standard output a terminal. Raw mode turns off
    // output processing, so bytes such as newlines arrive unchanged.
    if (terminal) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            ADD_FAILURE() << "pseudo-terminal: " << std::strerror(errno);
            return {};
        }
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        out_pair[0] = master;
        out_pair[1] = slave;
    } else if (pipe2(out_pair, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const std::string path = program_path(name);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pair[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        setenv("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=0", 0);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pair[1]);
    std::signal(SIGPIPE, SIG_IGN);
    if (write(in_pipe[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        ADD_FAILURE() << "short write to the program";

    std::string seen;
    std::string rest;
    bool input_open = true;
    // The deadline limits the wait for `expected`, and the program then gets 30 seconds more to
    // finish after its input ends.
    const double deadline = now_seconds() + seconds;
    std::array<char, 4096> buffer{};
    for (;;) {
        if (now_seconds() > deadline + 30) {
            ADD_FAILURE() << path << " did not end after the end of its input";
            kill(pid, SIGKILL);
            break;
        }
        // Input closes once seen is as long as expected or the deadline passes. Later output goes
        // to rest, which is never returned.
        if (input_open && (seen.size() >= expected.size() || now_seconds() > deadline)) {
            close(in_pipe[1]);
            input_open = false;
        }
        pollfd fds{ out_pair[0], POLLIN, 0 };
        // The 100 ms poll keeps the deadline checks above running while the program is silent.
        if (poll(&fds, 1, 100) <= 0)
            continue;
        const ssize_t n = read(out_pair[0], buffer.data(), buffer.size());
        // A terminal's master reads EIO once the program has exited.
        if (n <= 0)
            break;
        (input_open ? seen : rest).append(buffer.data(), static_cast<std::size_t>(n));
    }
    close(out_pair[0]);
    if (input_open)
        close(in_pipe[1]);
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) { }
    // Anything other than a normal exit with status 0 fails the test.
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0)
        ADD_FAILURE() << path << " ended with wait status " << wait_status;
    return seen;
}

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

RunResult run_row(const Row& row, std::string_view program, RunOptions options)
{
    // options is a copy, so the row's input and environment are added without touching the
    // caller's value. The row's settings come after any passed in, so for the same name putenv
    // leaves the row's value in effect.
    options.input = row.input;
    options.env.insert(options.env.end(), row.env.begin(), row.env.end());
    return run_program(program_path(program.empty() ? row.program : program), row.args, options);
}

void expect_run(const RunResult& result, const Row& row)
{
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.status, row.status);
}

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/suite-test-XXXXXX";
    // mkdtemp fills in the XXXXXX in place. On failure path_ still holds the pattern, and the
    // destructor's errors are ignored.
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Tests may leave files without permissions behind; give them back first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
            std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const
{
    return (path_ / name).string();
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const
{
    std::string path = file(name);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream)
        ADD_FAILURE() << "can't write " << path;
    return path;
}

std::string TempDir::sparse(
    std::string_view name, std::uint64_t size, std::string_view head, std::string_view tail) const
{
    std::string path = file(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto end = static_cast<off_t>(size);
    // For example, PAST_2_GIB with tail "x" places the tail at offset 0x80000000. ftruncate first
    // sets the full size as a hole, then both pieces are written in place.
    const auto tail_at = static_cast<off_t>(size - tail.size());
    if (fd < 0 || ftruncate(fd, end) != 0
        || pwrite(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size())
        || pwrite(fd, tail.data(), tail.size(), tail_at) != static_cast<ssize_t>(tail.size()))
        ADD_FAILURE() << "can't make " << path << ": " << std::strerror(errno);
    if (fd >= 0)
        close(fd);
    return path;
}

std::string read_file(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    // A file that can't be opened leaves nothing to copy, so the result is empty.
    contents << stream.rdbuf();
    return contents.str();
}
