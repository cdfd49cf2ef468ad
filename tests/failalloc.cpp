// Preloaded into a program built without the sanitizers, makes its allocations fail the way
// a machine out of memory would: malloc and realloc of at least FAIL_MALLOC_MIN bytes and
// calloc of at least FAIL_CALLOC_MIN bytes return null with ENOMEM. Everything else goes to
// the C library's own allocator. With FAIL_WRITE_MAX set, the program's own writes to standard
// output behave as a pipe's may: the first is interrupted (EINTR) and each takes at most that many
// bytes; with FAIL_WRITE_ONCE set, the first fails (EIO) and the others succeed. FAIL_CLOSE makes
// the close of standard output fail as a file system that reports a lost write only then
// does (ENOSPC); FAIL_FLUSHED makes its flush succeed but leave the error flag that an
// earlier failed write leaves.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

extern "C" {
// The C library's own allocator, under the names it exports for such wrappers.
void* __libc_malloc(std::size_t size); // NOLINT(bugprone-reserved-identifier)
void* __libc_calloc(std::size_t count, std::size_t size); // NOLINT(bugprone-reserved-identifier)
void* __libc_realloc(void* ptr, std::size_t size); // NOLINT(bugprone-reserved-identifier)

namespace {

// The limit named by `variable`, or no limit; getenv allocates nothing, so it may run here.
bool at_least(const char* variable, std::size_t size)
{
    const char* text = std::getenv(variable);
    return text != nullptr && size >= std::strtoull(text, nullptr, 10);
}

} // namespace

void* malloc(std::size_t size) noexcept
{
    if (at_least("FAIL_MALLOC_MIN", size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}

void* realloc(void* ptr, std::size_t size) noexcept
{
    if (at_least("FAIL_MALLOC_MIN", size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(ptr, size);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names are
// reserved
void* calloc(std::size_t nmemb, std::size_t size) noexcept
{
    if (at_least("FAIL_CALLOC_MIN", nmemb * size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(nmemb, size);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
ssize_t write(int fd, const void* bytes, std::size_t count)
{
    using Write = ssize_t (*)(int, const void*, std::size_t);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives a data pointer
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    static bool failed = false;
    if (fd == 1 && !failed && std::getenv("FAIL_WRITE_ONCE") != nullptr) {
        failed = true;
        errno = EIO;
        return -1;
    }
    const char* text = std::getenv("FAIL_WRITE_MAX");
    if (fd != 1 || text == nullptr)
        return real(fd, bytes, count);
    static bool interrupted = false;
    if (!interrupted) {
        interrupted = true;
        errno = EINTR;
        return -1;
    }
    const unsigned long long most = std::strtoull(text, nullptr, 10);
    return real(fd, bytes, count < most ? count : static_cast<std::size_t>(most));
}

int fclose(FILE* stream)
{
    using Close = int (*)(FILE*);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives a data pointer
    static const auto real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "fclose"));
    const bool fail = stream == stdout && std::getenv("FAIL_CLOSE") != nullptr;
    const int result = real(stream);
    if (!fail)
        return result;
    errno = ENOSPC;
    return EOF;
}

int fflush(FILE* stream)
{
    using Flush = int (*)(FILE*);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives a data pointer
    static const auto real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "fflush"));
    const int result = real(stream);
    if (stream == stdout && std::getenv("FAIL_FLUSHED") != nullptr) {
        // A read from the write-only stream is the one portable way to set its error flag.
        std::fgetc(stream);
        errno = 0;
    }
    return result;
}
}
