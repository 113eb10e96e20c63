// The zonelet process's command line, as a user meets it.

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct Ran {
    int exitCode;
    std::string out, err;
};

Ran runZonelet(const QStringList& arguments, bool withDisplay = false) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    if (!withDisplay) {
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
    }
    env.remove("ZONELET_BACKEND");
    p.setProcessEnvironment(env);
    p.start(ZONELET_PATH, arguments);
    EXPECT_TRUE(p.waitForStarted(10000));
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

TEST(ZoneletCommandLineTest, HelpPrintsTheUsageAndVersionTheProjectVersion) {
    auto help = runZonelet({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--backend auto|x11|sim"), std::string::npos) << help.out;
    auto version = runZonelet({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("zonelet ") + ZONELET_VERSION + "\n");
}

TEST(ZoneletCommandLineTest, AnUnknownOptionExitsTwoWithTheUsageOnStandardError) {
    auto run = runZonelet({"--frobnicate"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("unknown option \"--frobnicate\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: "), std::string::npos) << run.err;
}

TEST(ZoneletCommandLineTest, X11WithoutADisplayExitsOneWithAMessage) {
    auto run = runZonelet({"--backend", "x11"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("--backend x11: no X display"), std::string::npos) << run.err;
}

}  // namespace
