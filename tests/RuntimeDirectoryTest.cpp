// SPDX-License-Identifier: GPL-3.0-or-later
// The runtime directory: a set one that cannot take files counts as missing (with one line to
// log), so the private fallback keeps the one-instance guard working; a usable one stays.

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "platform/qt/RuntimeDirectory.h"

namespace {

// Sets XDG_RUNTIME_DIR for one case and puts the process's own back afterwards.
class RuntimeDirectoryTest : public testing::Test {
protected:
    void SetUp() override {
        // The optional keeps "not set" apart from "set to an empty string": the first is unset
        // again in TearDown, the second is written back as empty.
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) saved_ = v;
    }
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Reads an unset variable as an empty string, so no null pointer reaches std::string. An empty
    // path then fails the lstat in `privateDirectory`.
    static std::string current() {
        const char* v = std::getenv("XDG_RUNTIME_DIR");
        return v ? v : "";
    }
    // Uses lstat, so a symbolic link to a directory does not pass, and compares all nine
    // permission bits: 0700 passes, while 0750 or 0755 fails.
    static bool privateDirectory(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 0777) == 0700;
    }

    QTemporaryDir folder;
    std::optional<std::string> saved_;
};

TEST_F(RuntimeDirectoryTest, AUsableDirectoryIsLeftAsItIs) {
    auto path = folder.path().toStdString();
    ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    platform::qt::RuntimeDirectory runtime;
    EXPECT_EQ(current(), path);
    EXPECT_TRUE(runtime.note().empty());
}

TEST_F(RuntimeDirectoryTest, ADirectoryThatCannotTakeFilesCountsAsMissingWithOneNote) {
    auto file = folder.filePath("a-file").toStdString();
    // The temporary stream closes at the end of the statement, so the regular file exists on disk
    // before any case uses its path.
    std::ofstream(file) << "x";
    struct Case {
        const char* what;
        std::string value;
        std::string reason;
    };
    // The reasons are beginnings of the expected text, matched with their case. The plain file
    // gives "not a directory" in lower case, while a path below that file gives the system's own
    // "Not a directory" wording.
    const Case cases[] = {
        {"a file", file, "not a directory"},
        {"under a file", file + "/runtime", "Not a directory"},
        {"gone", folder.filePath("gone").toStdString(), "No such file"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("XDG_RUNTIME_DIR", c.value.c_str(), 1);
        // Constructing the object is what replaces the variable, so the checks below read the
        // environment again through `current()`. Each pass sets its own bad value first, which
        // keeps the cases independent of the fallback chosen before.
        platform::qt::RuntimeDirectory runtime;
        EXPECT_NE(current(), c.value);
        EXPECT_TRUE(privateDirectory(current())) << current();
        EXPECT_NE(runtime.note().find("XDG_RUNTIME_DIR " + c.value + " cannot be used (" + c.reason), std::string::npos)
            << runtime.note();
        EXPECT_NE(runtime.note().find("using " + current() + " instead"), std::string::npos) << runtime.note();
    }
}

TEST_F(RuntimeDirectoryTest, AnUnsetDirectoryGetsThePrivateOneWithoutANote) {
    ::unsetenv("XDG_RUNTIME_DIR");
    platform::qt::RuntimeDirectory runtime;
    EXPECT_TRUE(privateDirectory(current())) << current();
    EXPECT_TRUE(runtime.note().empty());
}

}  // namespace
