// Replays every stored fuzz input (the seed corpus and every crash ever found) through
// the program's fuzz driver under the sanitizers: none may crash, hang or trip a check.
#include <gtest/gtest.h>

#include <filesystem>

#include "program.h"

namespace {

std::vector<std::filesystem::path> stored_inputs()
{
    std::vector<std::filesystem::path> inputs;
    for (const char* dir : { FUZZ_CORPUS, FUZZ_CRASHES }) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                inputs.push_back(entry.path());
    }
    return inputs;
}

TEST(FuzzReplay, StoredInputsRunClean)
{
    const auto inputs = stored_inputs();
    ASSERT_FALSE(inputs.empty()) << "no stored inputs in " << FUZZ_CORPUS;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.string());
        TempDir scratch;
        RunOptions options;
        options.cwd = scratch.path().string();
        options.stdout_path = "/dev/null";
        const RunResult result = run_program(FUZZ_DRIVER, { input.string() }, options);
        EXPECT_GE(result.status, 0);
        EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
    }
}

} // namespace
