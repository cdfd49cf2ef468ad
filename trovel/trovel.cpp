// Stand-in for the file-search library: no search paths, no file-name databases, no
// tracing; a name is found when it names a readable regular file.
#include "trovel.h"

#include "trovelversion.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// A file past 2 GiB is found like any other; stat fails on it without 64-bit offsets.
static_assert(sizeof(off_t) == 8, "build with -D_FILE_OFFSET_BITS=64");

trv_instance trv_def = { nullptr, nullptr };

const char* const trovel_version_string = TROVEL_VERSION;

namespace {

// Name that begins the library's own reports.
const char* report_name()
{
    return trv_def.program_name != nullptr ? trv_def.program_name : "trovel";
}

char* copy_string(const char* text)
{
    const std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(xmalloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

void trv_set_program_name(const char* argv0, const char* progname)
{
    trv_def.invocation_name = argv0;
    trv_def.program_name = progname;
}

char* trv_find_file(const char* name, int /*format*/, int /*must_exist*/)
{
    struct stat info { };
    if (stat(name, &info) != 0 || !S_ISREG(info.st_mode) || access(name, R_OK) != 0)
        return nullptr;
    return copy_string(name);
}

const char* extend_filename(const char* name, const char* suffix)
{
    const char* slash = std::strrchr(name, '/');
    const char* last_component = slash != nullptr ? slash + 1 : name;
    if (std::strchr(last_component, '.') != nullptr)
        return name;
    const std::size_t size = std::strlen(name) + 1 + std::strlen(suffix) + 1;
    auto* extended = static_cast<char*>(xmalloc(size));
    std::snprintf(extended, size, "%s.%s", name, suffix);
    return extended;
}

FILE* xfopen(const char* name, const char* mode)
{
    FILE* stream = std::fopen(name, mode);
    if (stream == nullptr) {
        std::fprintf(stderr, "%s: %s: %s\n", report_name(), name, std::strerror(errno));
        std::exit(1);
    }
    return stream;
}

void* xmalloc(std::size_t size)
{
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) {
        std::fprintf(stderr, "%s: out of memory (%zu bytes)\n", report_name(), size);
        std::exit(1);
    }
    return block;
}

FILE* trv_fopen_trace(const char* name, const char* mode)
{
    return std::fopen(name, mode);
}

int trv_fclose_trace(FILE* stream)
{
    return std::fclose(stream);
}
