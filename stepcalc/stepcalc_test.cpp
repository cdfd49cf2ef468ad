#include <gtest/gtest.h>

#include "program.h"

namespace {

struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* out;
    const char* err;
    int status;
};

class Stepcalc : public ::testing::TestWithParam<Case> { };

TEST_P(Stepcalc, PrintsExactly)
{
    const Case& c = GetParam();
    const RunResult r = run_suite("stepcalc", c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

Case ok(const char* name, std::vector<std::string> args, const char* out)
{
    return { name, std::move(args), out, "", 0 };
}

Case fails(const char* name, std::vector<std::string> args, const char* err)
{
    return { name, std::move(args), "", err, 1 };
}

INSTANTIATE_TEST_SUITE_P(StepsToResolutions, Stepcalc,
    ::testing::Values(
        ok("WorkedSteps", { "0", "0.5", "1", "2", "-1", "-3" }, "300 329 360 432 250 174\n"),
        ok("TwoValuesOneBlank", { "1", "2" }, "360 432\n"),
        ok("Base600Joined", { "-R600", "0.5" }, "657\n"),
        ok("Base600NextWord", { "-R", "600", "0.5" }, "657\n"),
        ok("LastBaseWins", { "-R600", "-R", "300", "1" }, "360\n"),
        ok("NothingReadAfterBaseInGroup", { "-R600r", "0.5" }, "657\n"),
        ok("BaseWordTakenWhateverItIs", { "-R", "-r", "1" }, "0\n"),
        ok("BaseWithoutNumberIsZero", { "-Rr", "1" }, "0\n"),
        ok("OptionAfterValueIsValue", { "1", "-r" }, "360 300\n"),
        ok("MinusDigitIsValue", { "-3" }, "174\n"),
        ok("LoneDashChangesNothing", { "-", "1", "-" }, "360 300\n"),
        ok("NonNumbersCountAsZero", { "abc", "", "1x", "2.0.5" }, "300 300 360 432\n"),
        ok("StrtodForms", { "0x1p1", " 1", "+1", "1e0", "\t-1" }, "432 360 360 360 250\n"),
        ok("ValueRoundedToSingle", { "5.3625" }, "798\n"),
        ok("TinyResultRoundsToZero", { "-1e10" }, "0\n"),
        ok("NegativeBaseTruncatesTowardZero", { "-R-300", "0", "1" }, "-299 -359\n"),
        ok("LargestStepThatFits", { "86.57" }, "2147047739\n"),
        ok("LargestBaseThatFits", { "-R2147483520", "0" }, "2147483520\n"),
        ok("BaseRoundedDownToSingle", { "-R2147483583", "0" }, "2147483520\n"),
        ok("MostNegativeBaseThatFits", { "-R-2147483776", "0" }, "-2147483647\n")),
    RowName());

INSTANTIATE_TEST_SUITE_P(ResolutionsToSteps, Stepcalc,
    ::testing::Values(
        ok("WorkedFractions", { "-r", "329", "400", "1000" }, "0.500000 1.600000 6.600000\n"),
        ok("WorkedWholeNumbers", { "-r", "300", "360", "432", "250" }, "0 1 2 -1\n"),
        ok("Base600InOneGroup", { "-rR600", "329" }, "-3.300000\n"),
        ok("RepeatedGroups", { "-rr", "-", "-r", "360" }, "1\n"),
        ok("ResultKeptInSingle", { "-r", "9159" }, "18.799999\n"),
        ok("NegativeFraction", { "-r", "294" }, "-0.100000\n"),
        ok("NegativeRoundingToZeroPrintsZero", { "-r", "299" }, "0\n"),
        ok("SymmetricAroundBase", { "-r", "273.556", "329" }, "-0.500000 0.500000\n"),
        ok("ValueRoundedToSingle", { "-r", "6020.78", "16411.55" }, "16.400000 22\n"),
        ok("SmallestSingleResolution", { "-r", "1e-45" }, "-597.799988\n")),
    RowName());

const char* const usage_text = "stepcalc (rastrum) version 1.8 (Quillset 2021)\n"
                               "Usage: stepcalc [-r] [-Rdpi] size . . .\n"
                               "\n"
                               "Email bug reports to quillset-bugs@quillset.org.\n";

INSTANTIATE_TEST_SUITE_P(Options, Stepcalc,
    ::testing::Values(fails("NoArguments", {}, usage_text),
        fails("OnlyReverse", { "-r" }, usage_text), fails("OnlyBase", { "-R", "600" }, usage_text),
        fails("OnlyDash", { "-" }, usage_text),
        fails("InvalidLetter", { "-x", "1" }, "stepcalc: x invalid option\n"),
        fails("InvalidAfterReverse", { "-rx", "1" }, "stepcalc: x invalid option\n"),
        fails("DotOfMinusHalf", { "-.5" }, "stepcalc: . invalid option\n"),
        fails("DoubleDash", { "--", "1" }, "stepcalc: - invalid option\n"),
        fails("InvalidBeforeMissingValues", { "-r", "-q" }, "stepcalc: q invalid option\n"),
        fails("BaseAtVeryEnd", { "-R" }, "stepcalc: R invalid option\n"),
        fails("BaseAtEndOfGroup", { "-r", "-rR" }, "stepcalc: R invalid option\n")),
    RowName());

INSTANTIATE_TEST_SUITE_P(NoResult, Stepcalc,
    ::testing::Values(
        fails("ZeroResolution", { "-r", "0" }, "stepcalc: 0: no result for this value\n"),
        fails("NegativeResolution", { "-r", "-5" }, "stepcalc: -5: no result for this value\n"),
        fails("ResolutionBelowSingle", { "-r", "1e-46" },
            "stepcalc: 1e-46: no result for this value\n"),
        fails("ZeroBaseReverse", { "-rR0", "300" }, "stepcalc: 300: no result for this value\n"),
        fails("FirstStepTooLarge", { "86.58" }, "stepcalc: 86.58: no result for this value\n"),
        fails("NotANumber", { "nan" }, "stepcalc: nan: no result for this value\n"),
        fails("BaseRoundedUpPastInt", { "-R2147483584", "0" },
            "stepcalc: 0: no result for this value\n"),
        fails("NegativeBasePastInt", { "-R-2147483777", "0" },
            "stepcalc: 0: no result for this value\n"),
        fails("BaseBeyondSingle", { "-R", "1e39", "0" }, "stepcalc: 0: no result for this value\n"),
        fails("NothingPrintedBeforeFailure", { "1", "2", "1e10", "3" },
            "stepcalc: 1e10: no result for this value\n"),
        fails("FirstFailureNamed", { "-r", "300", "0", "-1" },
            "stepcalc: 0: no result for this value\n")),
    RowName());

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
