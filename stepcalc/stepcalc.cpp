// stepcalc: convert magnification steps into font resolutions and back.
//
// Usage: stepcalc [-r] [-Rdpi] size . . .
//
// A magnification step m stands for the factor 1.2 to the power m; its resolution is the
// base resolution (300 dots per inch unless -R sets it) times that factor. By default every
// value is a magnification step and the resolution is printed as a whole number; with -r
// every value is a resolution and the magnification step is printed rounded to one decimal
// (without decimals when it is a whole number). All results go to one line.
//
// Options come first, in groups: -r, -R with its value in the same argument or the next
// one, and a lone "-" that changes nothing. An argument "-" followed by a digit is a value,
// and the first value ends the options. Values that are not numbers count as 0.
//
// Exit status: 0 on success; 1 on an invalid option, -R without a value, no values (the
// banner and usage are printed), a value with no result, no memory for the results, or a
// write error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

#include "bugreport.h"
#include "io.h"
#include "message.h"

namespace {

constexpr const char* PROGRAM_NAME = "stepcalc";

constexpr double STEP_BASE = 1.2; // the factor of one magnification step
constexpr double LN_STEP_BASE = 0.1823215567939546; // kept as given, not computed
constexpr double ROUNDING_OFFSET = 0.5;
constexpr double DECIMAL_SCALE = 10.0; // one decimal for magnification steps
constexpr float WHOLE_TEST_SCALE = 10.0F; // the whole-number test works in single precision
constexpr float DEFAULT_BASE_DPI = 300.0F;

// The smallest magnitude that single-precision rounding turns into an infinity: the
// largest finite value plus half of its last place.
constexpr double SINGLE_OVERFLOW = 0x1.ffffffp127;

// Truncation to an int is defined only strictly inside these bounds.
constexpr double INT_LOWER = -2147483649.0;
constexpr double INT_UPPER = 2147483648.0;

// Reverse results are bounded by the logarithms of single-precision values (about 1100
// steps); anything beyond this is not a result the decimal rounding can carry.
constexpr double STEP_LIMIT = 1.0e6;

// Base resolution in dots per inch; -R sets it.
float base_dpi = DEFAULT_BASE_DPI;

// Set by -r: values are resolutions, results magnification steps.
bool reverse = false;

// One converted value: a whole number, or a magnification step with decimals.
struct Result {
    bool whole = true;
    int number = 0;
    float step = 0.0F;
};

// The documented results are those of IEEE single and double precision, step by step. The
// x87 unit of 32-bit x86 keeps intermediates in 80 bits and g++ rounds them to their type
// only where they pass through memory, so every step of the arithmetic below goes through
// here: `stepcalc -r 440` is then 2.100000 there too, not 2.
template <class T> T exact(T value)
{
    const volatile T stored = value;
    return stored;
}

// Rounds a parsed double to single precision the way the hardware does, without the
// undefined conversion of values beyond the single-precision range.
float to_single(double value)
{
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(value) >= SINGLE_OVERFLOW)
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    return exact(static_cast<float>(value));
}

// The leading number of `text` (0 when there is none), in single precision.
float parse_value(const char* text)
{
    return to_single(std::strtod(text, nullptr));
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Magnification step to resolution: rounded half up, then truncated toward zero.
bool step_to_dpi(float value, Result& result)
{
    const double factor = exact(std::pow(STEP_BASE, static_cast<double>(value)));
    const double dpi = exact(exact(factor * static_cast<double>(base_dpi)) + ROUNDING_OFFSET);
    if (!(dpi > INT_LOWER && dpi < INT_UPPER))
        return false;
    result.whole = true;
    result.number = static_cast<int>(dpi);
    return true;
}

// Resolution to magnification step, rounded to one decimal with halves away from zero.
bool dpi_to_step(float value, Result& result)
{
    const double log_value = exact(std::log(static_cast<double>(value)));
    const double log_base = exact(std::log(static_cast<double>(base_dpi)));
    const double step = exact(exact(log_value - log_base) / LN_STEP_BASE);
    if (!(std::fabs(step) < STEP_LIMIT))
        return false;
    const double scaled = exact(step * DECIMAL_SCALE);
    const double rounded = step >= 0 ? std::floor(exact(scaled + ROUNDING_OFFSET))
                                     : -std::floor(exact(ROUNDING_OFFSET - scaled));
    const float decimal = exact(static_cast<float>(exact(rounded / DECIMAL_SCALE)));
    const int tenths = static_cast<int>(exact(decimal * WHOLE_TEST_SCALE));
    result.whole = tenths % 10 == 0;
    result.number = static_cast<int>(decimal);
    result.step = decimal;
    return true;
}

// Converts one value argument; false when it has no result that can be printed.
bool convert(const char* text, Result& result)
{
    const float value = parse_value(text);
    return reverse ? dpi_to_step(value, result) : step_to_dpi(value, result);
}

[[noreturn]] void invalid_option(char letter)
{
    print_fatal("%s: %c invalid option\n", PROGRAM_NAME, letter);
}

// Reads the option groups from argv[1]; returns the index of the first value.
int read_options(int argc, char** argv)
{
    int at = 1;
    for (; at < argc; ++at) {
        const char* group = argv[at];
        if (group[0] != '-' || is_digit(group[1]))
            break;
        for (const char* c = group + 1; *c != '\0'; ++c) {
            if (*c == 'r') {
                reverse = true;
                continue;
            }
            if (*c != 'R')
                invalid_option(*c);
            // The base is the rest of this argument, or else the whole next one.
            const char* text = c + 1;
            if (*text == '\0') {
                if (at + 1 >= argc)
                    invalid_option('R');
                text = argv[++at];
            }
            base_dpi = parse_value(text);
            break;
        }
    }
    return at;
}

[[noreturn]] void usage()
{
    print_message("stepcalc (rastrum) version 1.8 (Quillset 2021)\n");
    print_message("Usage: %s [-r] [-Rdpi] size . . .\n", PROGRAM_NAME);
    print_fatal("\nEmail bug reports to %s.\n", BUG_REPORT_ADDRESS);
}

} // namespace

int main(int argc, char** argv)
{
    guard_standard_descriptors();
    set_output_check_name(PROGRAM_NAME);

    const int first = read_options(argc, argv);
    if (first >= argc)
        usage();

    // Every value is converted before anything is printed, so a failed run leaves no
    // partial line behind; the results are kept for the printing.
    const auto count = static_cast<std::size_t>(argc - first);
    const std::unique_ptr<Result[]> results(new (std::nothrow) Result[count]);
    if (!results)
        print_fatal("Out of memory\n");
    for (std::size_t i = 0; i < count; ++i) {
        const char* text = argv[first + static_cast<int>(i)];
        if (!convert(text, results[i]))
            print_fatal("%s: %s: no result for this value\n", PROGRAM_NAME, text);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const char separator = i + 1 < count ? ' ' : '\n';
        if (results[i].whole)
            standard_output.print("%d%c", results[i].number, separator);
        else
            standard_output.print("%f%c", static_cast<double>(results[i].step), separator);
    }
    exit_program(0);
}
