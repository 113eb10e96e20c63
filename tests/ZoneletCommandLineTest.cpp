// The zonelet process's command line, as a user meets it.

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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
    // Settings and the one-instance socket of its own: an instance another test runs beside this
    // one (on no display too) would take the start as a second one and answer for it.
    QTemporaryDir home;
    EXPECT_TRUE(home.isValid());
    QDir(home.path()).mkdir("run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_CONFIG_HOME", home.path());
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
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

TEST(ZoneletCommandLineTest, AMistakeExitsTwoWithOneLineAndWhereToLook) {
    for (const QStringList& arguments : {QStringList{"--frobnicate"}, QStringList{"switch"}, QStringList{"lsit"}}) {
        auto run = runZonelet(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("zonelet: ", 0), 0u) << run.err;
        auto lines = QString::fromStdString(run.err).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << run.err;
        EXPECT_EQ(lines[1].toStdString(), "Try 'zonelet --help' for more information.");
    }
    EXPECT_NE(runZonelet({"--frobnicate"}).err.find("unknown option \"--frobnicate\""), std::string::npos);
}

TEST(ZoneletCommandLineTest, ShortFormsAnswerAsTheLongOnes) {
    EXPECT_EQ(runZonelet({"-V"}).out, runZonelet({"--version"}).out);
    auto help = runZonelet({"-h"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, runZonelet({"--help"}).out);
}

TEST(ZoneletCommandLineTest, HelpOrVersionThatCannotBeWrittenExitsOneWithAMessage) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const char* option : {"--help", "--version"}) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        p.setProcessEnvironment(env);
        p.setStandardOutputFile("/dev/full");
        p.start(ZONELET_PATH, {option});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 1) << option;
        auto err = p.readAllStandardError().toStdString();
        EXPECT_NE(err.find("zonelet: cannot write the"), std::string::npos) << err;
        EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    }
}

// A command never starts an instance: without one it says so and exits 1, leaving nothing.
TEST(ZoneletCommandLineTest, ACommandWithoutARunningInstanceExitsOne) {
    QTemporaryDir runtime;
    for (const QStringList& arguments : {QStringList{"list"}, QStringList{"current", "--follow"},
                                         QStringList{"switch", "2"}, QStringList{"quit"}}) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("DISPLAY", ":4242");
        p.setProcessEnvironment(env);
        p.start(ZONELET_PATH, arguments);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(p.readAllStandardOutput(), "");
        EXPECT_EQ(p.readAllStandardError().toStdString(), "zonelet: Zonelet is not running (display :4242)\n");
    }
    EXPECT_TRUE(QDir(runtime.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        << "a command left files behind";
}

// A display no server answers at is named in plain words, without the toolkit's own notices.
TEST(ZoneletCommandLineTest, X11OnADisplayWithoutAServerSaysItCannotOpenIt) {
    int number = 99;
    while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(number))) ++number;
    const QString display = QString(":%1").arg(number);
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.remove("ZONELET_BACKEND");
    p.setProcessEnvironment(env);
    p.start(ZONELET_PATH, {"--backend", "x11"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    auto err = p.readAllStandardError().toStdString();
    const std::string said = ": --backend x11: cannot open display " + display.toStdString() + "\n";
    EXPECT_TRUE(err.size() > said.size() && err.compare(err.size() - said.size(), said.size(), said) == 0) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "only that line: " << err;
    EXPECT_EQ(p.readAllStandardOutput(), "");
}

TEST(ZoneletCommandLineTest, X11WithoutADisplayExitsOneWithAMessage) {
    auto run = runZonelet({"--backend", "x11"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("--backend x11: no X display"), std::string::npos) << run.err;
}

}  // namespace
