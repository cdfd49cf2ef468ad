// Replays every stored fuzz input (the seed corpus and every crash ever found) through
// each program's fuzz driver, built with the build's sanitizers: none may crash, hang or
// trip a check.
#include <gtest/gtest.h>

#include <filesystem>

#include "program.h"

namespace {

std::vector<std::filesystem::path> stored_inputs(const std::string& program)
{
    std::vector<std::filesystem::path> inputs;
    for (const char* kind : { "corpus", "crashes" }) {
        std::error_code ignored;
        const std::filesystem::path dir = std::filesystem::path(FUZZ_INPUTS) / kind / program;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                inputs.push_back(entry.path());
    }
    return inputs;
}

using FuzzReplay = ::testing::TestWithParam<std::string>;

TEST_P(FuzzReplay, StoredInputsRunClean)
{
    const auto inputs = stored_inputs(GetParam());
    ASSERT_FALSE(inputs.empty()) << "no stored inputs for " << GetParam();
    const std::string driver = build_file("fuzz/fuzz_" + GetParam());
    ASSERT_TRUE(std::filesystem::exists(driver)) << driver;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.string());
        TempDir scratch;
        RunOptions options;
        options.cwd = scratch.path().string();
        options.stdout_path = "/dev/null";
        const RunResult result = run_program(driver, { input.string() }, options);
        EXPECT_GE(result.status, 0);
        EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
    }
}
INSTANTIATE_TEST_SUITE_P(Programs, FuzzReplay, ::testing::ValuesIn(PROGRAMS), ProgramName());

} // namespace
