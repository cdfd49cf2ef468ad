/*
 * Runs stepcalc with the arguments of each table row and checks its exact standard output, error
 * text and exit status. The tables cover steps to resolutions, resolutions back to steps, option
 * parsing, and values with no result. Two helpers build the rows that expect a single error line
 * and status 1. A last test starts the program under another argv[0] and expects its message to
 * keep the name stepcalc.
 */
#include <gtest/gtest.h>

#include "program.h"

namespace {

using Stepcalc = RowTest;

TEST_P(Stepcalc, PrintsExactly)
{
    expect_run(run_row(GetParam(), "stepcalc"), GetParam());
}

// At base 300, step 1 is 300 × 1.2 = 360 and step 0.5 is 328.6 + 0.5, truncated to 329. A negative
// base truncates toward zero: -300 + 0.5 gives -299. Options end at the first value, so a later -r
// is the value 0 and gives 300. A base argument is taken whatever it holds, so "-R -r" makes the
// base 0.
const Row STEPS_TO_RESOLUTIONS[] = {
    { .name = "WorkedSteps",
        .args = { "0", "0.5", "1", "2", "-1", "-3" },
        .out = "300 329 360 432 250 174\n" },
    { .name = "TwoValuesOneBlank", .args = { "1", "2" }, .out = "360 432\n" },
    { .name = "Base600Joined", .args = { "-R600", "0.5" }, .out = "657\n" },
    { .name = "Base600NextWord", .args = { "-R", "600", "0.5" }, .out = "657\n" },
    { .name = "LastBaseWins", .args = { "-R600", "-R", "300", "1" }, .out = "360\n" },
    { .name = "NothingReadAfterBaseInGroup", .args = { "-R600r", "0.5" }, .out = "657\n" },
    { .name = "BaseWordTakenWhateverItIs", .args = { "-R", "-r", "1" }, .out = "0\n" },
    { .name = "BaseWithoutNumberIsZero", .args = { "-Rr", "1" }, .out = "0\n" },
    { .name = "OptionAfterValueIsValue", .args = { "1", "-r" }, .out = "360 300\n" },
    { .name = "MinusDigitIsValue", .args = { "-3" }, .out = "174\n" },
    { .name = "LoneDashChangesNothing", .args = { "-", "1", "-" }, .out = "360 300\n" },
    { .name = "NonNumbersCountAsZero",
        .args = { "abc", "", "1x", "2.0.5" },
        .out = "300 300 360 432\n" },
    { .name = "StrtodForms",
        .args = { "0x1p1", " 1", "+1", "1e0", "\t-1" },
        .out = "432 360 360 360 250\n" },
    { .name = "ValueRoundedToSingle", .args = { "5.3625" }, .out = "798\n" },
    { .name = "TinyResultRoundsToZero", .args = { "-1e10" }, .out = "0\n" },
    { .name = "NegativeBaseTruncatesTowardZero",
        .args = { "-R-300", "0", "1" },
        .out = "-299 -359\n" },
    { .name = "LargestStepThatFits", .args = { "86.57" }, .out = "2147047739\n" },
    { .name = "LargestBaseThatFits", .args = { "-R2147483520", "0" }, .out = "2147483520\n" },
    { .name = "BaseRoundedDownToSingle", .args = { "-R2147483583", "0" }, .out = "2147483520\n" },
    { .name = "MostNegativeBaseThatFits",
        .args = { "-R-2147483776", "0" },
        .out = "-2147483647\n" },
};
INSTANTIATE_TEST_SUITE_P(
    StepsToResolutions, Stepcalc, ::testing::ValuesIn(STEPS_TO_RESOLUTIONS), RowName());

const Row RESOLUTIONS_TO_STEPS[] = {
    { .name = "WorkedFractions",
        .args = { "-r", "329", "400", "1000" },
        .out = "0.500000 1.600000 6.600000\n" },
    { .name = "WorkedWholeNumbers",
        .args = { "-r", "300", "360", "432", "250" },
        .out = "0 1 2 -1\n" },
    { .name = "Base600InOneGroup", .args = { "-rR600", "329" }, .out = "-3.300000\n" },
    { .name = "RepeatedGroups", .args = { "-rr", "-", "-r", "360" }, .out = "1\n" },
    { .name = "ResultKeptInSingle", .args = { "-r", "9159" }, .out = "18.799999\n" },
    { .name = "NegativeFraction", .args = { "-r", "294" }, .out = "-0.100000\n" },
    { .name = "NegativeRoundingToZeroPrintsZero", .args = { "-r", "299" }, .out = "0\n" },
    { .name = "SymmetricAroundBase",
        .args = { "-r", "273.556", "329" },
        .out = "-0.500000 0.500000\n" },
    { .name = "ValueRoundedToSingle",
        .args = { "-r", "6020.78", "16411.55" },
        .out = "16.400000 22\n" },
    { .name = "SmallestSingleResolution", .args = { "-r", "1e-45" }, .out = "-597.799988\n" },
    // Tenths whose single-precision product is whole only when rounded to single: an x87
    // unit's 80 bits once printed 2, 5 and 34.
    { .name = "TenthsTestInSingle440", .args = { "-r", "440" }, .out = "2.100000\n" },
    { .name = "TenthsTestInSingle766", .args = { "-r", "766.9313" }, .out = "5.100000\n" },
    { .name = "TenthsTestInSingle150000", .args = { "-rr", "1.5e+05" }, .out = "34.099998\n" },
};
INSTANTIATE_TEST_SUITE_P(
    ResolutionsToSteps, Stepcalc, ::testing::ValuesIn(RESOLUTIONS_TO_STEPS), RowName());

// The banner and usage text, which a run without values prints to standard error with status 1.
const std::string USAGE_TEXT = "stepcalc (rastrum) version 1.8 (Quillset 2021)\n"
                               "Usage: stepcalc [-r] [-Rdpi] size . . .\n"
                               "\n"
                               "Email bug reports to quillset-bugs@quillset.org.\n";

// A run that stops at the option letter `letter`, or at the value `value` that has no
// result.
Row invalid_option(std::string name, std::vector<std::string> args, const std::string& letter)
{
    return { .name = std::move(name),
        .args = std::move(args),
        .err = "stepcalc: " + letter + " invalid option\n",
        .status = 1 };
}

Row no_result(std::string name, std::vector<std::string> args, const std::string& value)
{
    return { .name = std::move(name),
        .args = std::move(args),
        .err = "stepcalc: " + value + ": no result for this value\n",
        .status = 1 };
}

// An argument ends the options when it does not start with '-' or when a digit follows the dash.
// So -.5 is an option group whose letter '.' is refused, and -- refuses its second '-'. An -R that
// ends its group with no argument after it is refused as R.
const Row OPTIONS[] = {
    { .name = "NoArguments", .err = USAGE_TEXT, .status = 1 },
    { .name = "OnlyReverse", .args = { "-r" }, .err = USAGE_TEXT, .status = 1 },
    { .name = "OnlyBase", .args = { "-R", "600" }, .err = USAGE_TEXT, .status = 1 },
    { .name = "OnlyDash", .args = { "-" }, .err = USAGE_TEXT, .status = 1 },
    invalid_option("InvalidLetter", { "-x", "1" }, "x"),
    invalid_option("InvalidAfterReverse", { "-rx", "1" }, "x"),
    invalid_option("DotOfMinusHalf", { "-.5" }, "."),
    invalid_option("DoubleDash", { "--", "1" }, "-"),
    invalid_option("InvalidBeforeMissingValues", { "-r", "-q" }, "q"),
    invalid_option("BaseAtVeryEnd", { "-R" }, "R"),
    invalid_option("BaseAtEndOfGroup", { "-r", "-rR" }, "R"),
};
INSTANTIATE_TEST_SUITE_P(Options, Stepcalc, ::testing::ValuesIn(OPTIONS), RowName());

// Every value is converted before anything is printed. The first value with no result is named,
// and nothing reaches standard output. A resolution of 0, a negative one or one too small for
// single precision gives no finite logarithm, and a step or base that puts the resolution outside
// int has no result either.
const Row NO_RESULT[] = {
    no_result("ZeroResolution", { "-r", "0" }, "0"),
    no_result("NegativeResolution", { "-r", "-5" }, "-5"),
    no_result("ResolutionBelowSingle", { "-r", "1e-46" }, "1e-46"),
    no_result("ZeroBaseReverse", { "-rR0", "300" }, "300"),
    no_result("FirstStepTooLarge", { "86.58" }, "86.58"),
    no_result("NotANumber", { "nan" }, "nan"),
    no_result("BaseRoundedUpPastInt", { "-R2147483584", "0" }, "0"),
    no_result("NegativeBasePastInt", { "-R-2147483777", "0" }, "0"),
    no_result("BaseBeyondSingle", { "-R", "1e39", "0" }, "0"),
    no_result("NothingPrintedBeforeFailure", { "1", "2", "1e10", "3" }, "1e10"),
    no_result("FirstFailureNamed", { "-r", "300", "0", "-1" }, "0"),
};
INSTANTIATE_TEST_SUITE_P(NoResult, Stepcalc, ::testing::ValuesIn(NO_RESULT), RowName());

// The message names stepcalc even when argv[0] is another path.
TEST(StepcalcMessages, NameIsFixedWhateverTheStartName)
{
    RunOptions options;
    options.argv0 = "/opt/bin/other";
    const RunResult r = run_program(program_path("stepcalc"), { "-z" }, options);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "stepcalc: z invalid option\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
