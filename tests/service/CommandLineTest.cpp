// Which arguments are commands.
#include <gtest/gtest.h>

#include "service/CommandLine.h"
#include "service/ProgramState.h"

namespace {

TEST(CommandLine, WholeCaseSensitiveArgumentsOnly)
{
    // With ArgumentsSaved false, HasCommandLineOption answers false even though SavedArguments
    // holds "-install", so the saved flag gates every lookup.
    ArgumentsSaved = false;
    SavedArguments = {"C:\\x\\Tarnwick.exe", "-install"};
    EXPECT_FALSE(HasCommandLineOption("-i", "-install")) << "nothing before the arguments are saved";

    ArgumentsSaved = true;
    // A match needs an argument exactly equal to one of the two forms, with case counting. The
    // first element is searched as well: {"-i"} alone gives true.
    const struct {
        std::vector<std::string> arguments;
        bool expected;
    } cases[] = {
        {{"prog", "-install"}, true},   {{"prog", "-i"}, true},         {{"prog", "-INSTALL"}, false},
        {{"prog", "--install"}, false}, {{"prog", "-installx"}, false}, {{"-i"}, true},
        {{"prog", "x", "-i"}, true},    {{"prog"}, false},
    };
    for (const auto& c : cases) {
        SavedArguments = c.arguments;
        EXPECT_EQ(c.expected, HasCommandLineOption("-i", "-install")) << c.arguments.back();
    }
    // The saved list holds an empty argument, so a plain comparison of "" with it would succeed.
    // The expected false shows that an empty form is rejected anyway.
    SavedArguments = {"prog", ""};
    EXPECT_FALSE(HasCommandLineOption("", "-start")) << "an empty form never matches";
    // Both globals are reset so later tests see no saved arguments.
    ArgumentsSaved = false;
    SavedArguments.clear();
}

}  // namespace
