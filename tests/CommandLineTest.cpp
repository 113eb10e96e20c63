#include <gtest/gtest.h>

#include "CommandLine.h"

namespace zonelet {
namespace {

using Action = CommandLine::Action;
using Backend = CommandLine::Backend;

TEST(CommandLineTest, OptionsAndTheEnvironmentChooseTheBackend) {
    struct Case {
        std::vector<std::string> argv;
        std::optional<std::string> environment;
        Backend expected;
    };
    const Case cases[] = {
        {{"zonelet"}, std::nullopt, Backend::automatic},
        {{"zonelet", "--backend", "x11"}, std::nullopt, Backend::x11},
        {{"zonelet", "--backend=sim"}, std::nullopt, Backend::sim},
        {{"zonelet", "--backend", "auto"}, std::nullopt, Backend::automatic},
        {{"zonelet"}, "x11", Backend::x11},
        {{"zonelet"}, "", Backend::automatic},
        {{"zonelet", "--backend", "sim"}, "x11", Backend::sim},  // the option wins
    };
    for (auto& c : cases) {
        auto line = CommandLine::parse(c.argv, c.environment);
        EXPECT_EQ(line.action, Action::run) << line.error;
        EXPECT_EQ(line.backend, c.expected) << c.argv.size() << " " << c.environment.value_or("-");
    }
}

TEST(CommandLineTest, HelpAndVersionEndTheParse) {
    EXPECT_EQ(CommandLine::parse({"zonelet", "--help"}).action, Action::help);
    EXPECT_EQ(CommandLine::parse({"zonelet", "--version"}).action, Action::version);
    // Whatever follows is not looked at.
    EXPECT_EQ(CommandLine::parse({"zonelet", "--help", "--bogus"}).action, Action::help);
}

TEST(CommandLineTest, MistakesAreUsageErrorsThatSayWhat) {
    struct Case {
        std::vector<std::string> argv;
        std::optional<std::string> environment;
        const char* says;
    };
    const Case cases[] = {
        {{"zonelet", "--bogus"}, std::nullopt, "unknown option \"--bogus\""},
        {{"zonelet", "-x"}, std::nullopt, "unknown option \"-x\""},
        {{"zonelet", "stray"}, std::nullopt, "unknown option \"stray\""},
        {{"zonelet", "--backend"}, std::nullopt, "--backend needs a value"},
        {{"zonelet", "--backend", "wayland"}, std::nullopt, "unknown backend \"wayland\""},
        {{"zonelet", "--help=yes"}, std::nullopt, "--help takes no value"},
        {{"zonelet"}, "mir", "ZONELET_BACKEND: unknown backend \"mir\""},
    };
    for (auto& c : cases) {
        auto line = CommandLine::parse(c.argv, c.environment);
        EXPECT_EQ(line.action, Action::usageError) << c.says;
        EXPECT_NE(line.error.find(c.says), std::string::npos) << line.error;
    }
}

TEST(CommandLineTest, ThePreviewOptionIsPassedOnToTheProgram) {
    auto line = CommandLine::parse({"/usr/bin/zonelet", "--render-theme-previews", "/tmp/out", "--backend", "sim"});
    EXPECT_EQ(line.action, Action::run);
    EXPECT_EQ(line.arguments, (std::vector<std::string>{"/usr/bin/zonelet", "--render-theme-previews", "/tmp/out"}));
    EXPECT_EQ(CommandLine::parse({"zonelet", "--render-theme-previews"}).action, Action::usageError);
}

TEST(CommandLineTest, TheUsageListsEveryOption) {
    auto text = CommandLine::usage("zonelet");
    EXPECT_EQ(text.rfind("usage: zonelet [options]", 0), 0u);
    for (const char* option : {"--backend auto|x11|sim", "--render-theme-previews DIR", "--help", "--version",
                               "ZONELET_BACKEND"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace zonelet
