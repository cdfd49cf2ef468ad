// The file-search library binding: what strnum, xlatdump and fonthex ask of the
// distribution's file-search library. The build links the stand-in in trovel.cpp, which
// does the least these programs need; the programs rely on nothing beyond this header, so
// the distribution's library can take the stand-in's place in trovel/CMakeLists.txt.
#pragma once

#include <cstddef>
#include <cstdio>

// The library's instance. The stand-in records in `program_name` the fixed name passed to
// trv_set_program_name ("strnum", "xlatdump"), not the name the program was started under,
// so messages that print it are the same however the program is invoked.
struct trv_instance {
    const char* invocation_name;
    const char* program_name;
};

// The library's default instance.
extern trv_instance trv_def;

// The library's version, printed as a line of its own in version banners.
extern const char* const trovel_version_string;

// Format classes understood by trv_find_file.
inline constexpr int TRV_XLAT_FORMAT = 19; // compiled translation tables

// Registers the program before any other call: its first command-line word and its name.
void trv_set_program_name(const char* argv0, const char* progname);

// Returns the path of the file `name` of format class `format`, newly allocated and never
// freed, or null when none is found. `must_exist` asks for a search of the disk.
char* trv_find_file(const char* name, int format, int must_exist);

// Returns `name` with "." and `suffix` appended when its last path component has no ".",
// else `name` itself. A new name stays allocated for the life of the process.
const char* extend_filename(const char* name, const char* suffix);

// Opens `name` with `mode`; on failure reports on standard error and exits with status 1.
FILE* xfopen(const char* name, const char* mode);

// Allocates `size` bytes; on failure reports on standard error and exits with status 1.
void* xmalloc(std::size_t size);

// Opens and closes files as fopen and fclose do (the real library may also trace them).
FILE* trv_fopen_trace(const char* name, const char* mode);
int trv_fclose_trace(FILE* stream);
