// Test probe for the shared pieces: runs one routine of lib/ or of the file-search
// stand-in as a command, so the tests can watch its output and exit status.
//
// Usage: lib_probe message TEXT | fatal TEXT | status N TEXT |
//        version HOLDER AUTHOR EXTRA ("-" for none) | xfopen NAME | xmalloc |
//        extend NAME SUFFIX | find NAME
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io.h"
#include "message.h"
#include "printversion.h"
#include "trovel.h"

namespace {

const char* optional(const char* arg)
{
    return std::strcmp(arg, "-") == 0 ? nullptr : arg;
}

} // namespace

int main(int argc, char** argv)
{
    set_output_check_name("lib_probe");
    trv_set_program_name(argv[0], "lib_probe");
    if (argc < 2)
        return 2;
    const char* command = argv[1];
    if (std::strcmp(command, "message") == 0 && argc == 3) {
        standard_output.print("before\n");
        print_message("%s|", argv[2]);
        standard_output.print("after\n");
        exit_program(0);
    }
    if (std::strcmp(command, "fatal") == 0 && argc == 3) {
        standard_output.print("written before\n");
        print_fatal("%s|", argv[2]);
    }
    if (std::strcmp(command, "status") == 0 && argc == 4) {
        standard_output.print("%s", argv[3]);
        exit_program(std::atoi(argv[2]));
    }
    if (std::strcmp(command, "version") == 0 && argc == 5)
        printversionandexit(
            "This is Probe, Version 2.5", optional(argv[2]), optional(argv[3]), optional(argv[4]));
    if (std::strcmp(command, "xfopen") == 0 && argc == 3) {
        std::fclose(xfopen(argv[2], "rb"));
        standard_output.print("opened\n");
        exit_program(0);
    }
    if (std::strcmp(command, "extend") == 0 && argc == 4) {
        standard_output.print("%s\n", extend_filename(argv[2], argv[3]));
        exit_program(0);
    }
    if (std::strcmp(command, "find") == 0 && argc == 3) {
        const char* found = trv_find_file(argv[2], TRV_XLAT_FORMAT, 1);
        standard_output.print("%s\n", found != nullptr ? found : "(none)");
        exit_program(0);
    }
    return 2;
}
