#include "platform/Defaults.h"

#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/resource.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/MainQueue.h"
#include "platform/SystemLog.h"

namespace {

namespace fs = std::filesystem;
using platform::FileDefaults;
using platform::Value;

constexpr const char* kDomain = "app.zonelet";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class FileDefaultsTest : public ::testing::Test {
protected:
    fs::path dir() const { return fs::path(temp.path().toStdString()); }
    fs::path file(const char* domain = kDomain) const { return dir() / (std::string(domain) + ".json"); }
    std::unique_ptr<FileDefaults> open() { return std::make_unique<FileDefaults>(dir(), kDomain, log.get()); }
    std::vector<std::string> logLines() const {
        std::vector<std::string> out;
        for (auto& e : log->entries()) out.push_back(e.message);
        return out;
    }
    void freshLog() { log = std::make_unique<platform::SystemLog>(clock, "test", false); }
    // An empty settings folder and log, for the next case of a table.
    void freshStart() {
        fs::remove_all(dir());
        fs::create_directories(dir());
        freshLog();
    }
    std::vector<fs::path> filesBeside() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir())) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    QTemporaryDir temp;
    platform::VirtualClock clock;
    std::unique_ptr<platform::SystemLog> log = std::make_unique<platform::SystemLog>(clock, "test", false);
};

struct Kind {
    const char* key;
    Value value;
};

std::vector<Kind> everyKind() {
    return {
        {"true", Value(true)},
        {"false", Value(false)},
        {"zero", Value(0)},
        {"negative", Value(std::int64_t{-42})},
        {"int64 max", Value(std::numeric_limits<std::int64_t>::max())},
        {"int64 min", Value(std::numeric_limits<std::int64_t>::min())},
        {"uint64 max", Value(std::numeric_limits<std::uint64_t>::max())},
        {"real with no fraction", Value(1.0)},
        {"real", Value(0.1)},
        {"tiny real", Value(1.401298464324817e-45)},
        {"negative zero", Value(-0.0)},
        {"infinity", Value(std::numeric_limits<double>::infinity())},
        {"minus infinity", Value(-std::numeric_limits<double>::infinity())},
        {"text", Value("Schreibtisch \xe2\x80\x94 \"1\"\n")},
        {"empty text", Value("")},
        {"text that looks like a number", Value("12")},
        {"data", Value(Value::Data{0, 1, 127, 128, 255})},
        {"empty data", Value(Value::Data{})},
        {"array of every kind",
         Value(Value::Array{Value(1), Value(1.0), Value("1"), Value(true), Value(Value::Data{1})})},
        {"empty array", Value(Value::Array{})},
        {"nested dictionary",
         Value(Value::Dictionary{{"a", Value(Value::Dictionary{{"b", Value(Value::Array{Value(2.5)})}})}})},
        {"empty dictionary", Value(Value::Dictionary{})},
        {"dictionary shaped like a data tag", Value(Value::Dictionary{{"$data", Value("AAEC")}})},
        {"dictionary shaped like a real tag", Value(Value::Dictionary{{"$real", Value("nan")}})},
        {"dictionary shaped like a wrapper", Value(Value::Dictionary{{"$dict", Value(Value::Dictionary{})}})},
        {"dictionary shaped like scenario data", Value(Value::Dictionary{{"data", Value("AAEC")}})},
    };
}

TEST_F(FileDefaultsTest, EveryKindSurvivesARoundTripThroughTheFile) {
    {
        auto d = open();
        for (auto& k : everyKind()) d->set(k.key, k.value);
        d->set("nan", Value(std::numeric_limits<double>::quiet_NaN()));
    }
    auto d = open();
    for (auto& k : everyKind()) {
        SCOPED_TRACE(k.key);
        auto back = d->object(k.key);
        EXPECT_EQ(back, k.value) << back.debugDescription();
    }
    EXPECT_TRUE(d->object("real with no fraction").isReal());
    EXPECT_TRUE(d->object("zero").isInteger());
    EXPECT_TRUE(std::signbit(*d->object("negative zero").asDouble()));
    auto nan = d->object("nan");
    ASSERT_TRUE(nan.isReal());
    EXPECT_TRUE(std::isnan(*nan.asDouble()));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(FileDefaultsTest, RemovingAKeyAndOtherDomainsPersist) {
    {
        auto d = open();
        d->set("keep", Value(1));
        d->set("drop", Value(2));
        d->set("drop", Value());
        d->setAppValue("A", Value("a"), "com.roomstacks.app");
        d->setAppValue("B", Value("b"), "com.roomstacks.app");
    }
    auto d = open();
    EXPECT_EQ(d->keyList(kDomain), Value(Value::Array{Value("keep")}));
    EXPECT_EQ(d->keyList("com.roomstacks.app"), Value(Value::Array{Value("A"), Value("B")}));
    EXPECT_EQ(d->appValue("B", "com.roomstacks.app"), Value("b"));
    EXPECT_TRUE(d->keyList("no.such.domain").isAbsent());
    EXPECT_TRUE(fs::exists(file("com.roomstacks.app")));
}

struct BadFile {
    const char* what;
    std::string bytes;
};

TEST_F(FileDefaultsTest, AnUnreadableFileIsAnEmptyDomainLoggedOnceAndKeptAside) {
    std::string good;
    {
        auto d = open();
        d->set("SpaceNames", Value(Value::Dictionary{{"u", Value("Mail")}}));
        d->set("SignTextSize", Value(120.0));
        d->flush();
        good = readFile(file());
    }
    const BadFile cases[] = {
        {"not JSON", "this is not json"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty file", ""},
        {"an array, not a dictionary", "[1, 2, 3]"},
        {"a bare text", "\"settings\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart();
        writeFile(file(), c.bytes);

        auto d = open();
        EXPECT_TRUE(d->keyList(kDomain).isAbsent());
        EXPECT_TRUE(d->object("SpaceNames").isAbsent());
        EXPECT_TRUE(d->object("SignTextSize").isAbsent());
        ASSERT_EQ(logLines().size(), 1u);
        EXPECT_EQ(logLines()[0].rfind("[Zonelet] defaults: " + file().string() + " is unreadable (", 0), 0u)
            << logLines()[0];

        auto aside = file();
        aside += ".unreadable";
        EXPECT_EQ(filesBeside(), std::vector<fs::path>{aside.filename()});
        EXPECT_EQ(readFile(aside), c.bytes) << "kept as it was";

        d->set("ThemeName", Value("Paper"));
        d->flush();
        EXPECT_EQ(logLines().size(), 1u) << "logged once";
        EXPECT_EQ(readFile(aside), c.bytes) << "never overwritten";
        EXPECT_EQ(open()->object("ThemeName"), Value("Paper"));
    }
}

TEST_F(FileDefaultsTest, ASecondUnreadableFileDoesNotReplaceTheFirstOneKeptAside) {
    writeFile(file(), "first");
    open()->object("x");
    writeFile(file(), "second");
    open()->object("x");
    auto first = file(), second = file();
    first += ".unreadable";
    second += ".unreadable-1";
    EXPECT_EQ(readFile(first), "first");
    EXPECT_EQ(readFile(second), "second");
    EXPECT_EQ(logLines().size(), 2u);
}

// The old file stays whole when a write cannot finish: the new contents go to a temporary file
// beside it, which only replaces it once complete.
TEST_F(FileDefaultsTest, AFailedWriteLeavesTheOldFileWholeAndKeepsTheValueForThisRun) {
    auto d = open();
    d->set("SignTextSize", Value(120.0));
    d->flush();
    auto before = readFile(file());

    // Files may grow to 64 bytes only: the write of a long value fails part-way (EFBIG).
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    d->set("SpaceNames", Value(std::string(100000, 'x')));
    d->flush();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(filesBeside(), std::vector<fs::path>{file().filename()}) << "no partial file left";
    EXPECT_EQ(d->object("SpaceNames"), Value(std::string(100000, 'x')));
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_NE(logLines()[0].find("could not write"), std::string::npos);
    EXPECT_EQ(open()->object("SignTextSize"), Value(120.0));
}

TEST_F(FileDefaultsTest, AProcessKilledWhileWritingLeavesTheOldFileWhole) {
    open()->set("SignTextSize", Value(120.0));
    auto before = readFile(file());

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child dies of SIGXFSZ in the middle of writing its temporary file.
        alarm(10);
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        rlimit small{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &small);
        platform::VirtualClock c;
        platform::SystemLog l(c, "child", false);
        FileDefaults d(dir(), kDomain, &l);
        d.set("SpaceNames", Value(std::string(1 << 20, 'x')));
        d.flush();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was meant to die mid-write";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    EXPECT_EQ(readFile(file()), before);
    auto d = open();
    EXPECT_EQ(d->object("SignTextSize"), Value(120.0));
    EXPECT_TRUE(d->object("SpaceNames").isAbsent());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(FileDefaultsTest, WritesGoToTheDirectoryEvenWhenItDoesNotExistYet) {
    auto nested = dir() / "a" / "b";
    {
        FileDefaults d(nested, kDomain, log.get());
        d.set("k", Value(1));
    }
    FileDefaults d(nested, kDomain, log.get());
    EXPECT_EQ(d.object("k"), Value(1));
}

// The generation lets readers keep decodes of stored values: it moves on every real change of the
// program's domain and only then.
TEST_F(FileDefaultsTest, TheGenerationMovesOnARealChangeOfTheProgramsDomainOnly) {
    platform::MemoryDefaults memory(kDomain);
    auto file = open();
    for (platform::Defaults* d : {static_cast<platform::Defaults*>(&memory), static_cast<platform::Defaults*>(file.get())}) {
        auto g0 = d->generation();
        d->set("k", Value(1));
        auto g1 = d->generation();
        EXPECT_NE(g1, g0) << "a new key";
        d->set("k", Value(1));
        EXPECT_EQ(d->generation(), g1) << "the same value again";
        d->set("k", Value(2));
        auto g2 = d->generation();
        EXPECT_NE(g2, g1) << "a changed value";
        d->setAppValue("k", Value(3), "other.domain");
        EXPECT_EQ(d->generation(), g2) << "another domain";
        d->set("absent", Value());
        EXPECT_EQ(d->generation(), g2) << "removing a key that is not there";
        d->set("k", Value());
        EXPECT_NE(d->generation(), g2) << "a removed key";
    }
}

TEST_F(FileDefaultsTest, SettingTheStoredValueAgainDoesNotTouchTheFile) {
    auto d = open();
    d->set("SignTextSize", Value(120.0));
    d->flush();  // the first write is on the writer thread; mark the file only after it
    // Mark the file by hand: an unchanged set must not write it back.
    writeFile(file(), readFile(file()) + " ");
    auto marked = readFile(file());
    d->set("SignTextSize", Value(120.0));
    d->flush();
    EXPECT_EQ(readFile(file()), marked);
    d->set("Missing", Value());
    d->flush();
    EXPECT_EQ(readFile(file()), marked) << "removing a key that is not there";
}

// Changes made during a hold are seen at once but reach the file only when the last hold ends,
// once; a domain that ends the hold as it is stored is not written at all.
TEST_F(FileDefaultsTest, HeldWritesReachTheFileOnceWhenTheLastHoldEnds) {
    auto d = open();
    d->set("ThemeName", Value("Coral"));
    d->flush();
    // Mark the file by hand: only a real write replaces it.
    writeFile(file(), readFile(file()) + " ");
    const auto marked = readFile(file());
    {
        platform::Defaults::WriteHold outer(*d);
        {
            platform::Defaults::WriteHold inner(*d);
            for (auto name : {"Stock", "Alpine", "Frost"}) {
                d->set("ThemeName", Value(name));
                EXPECT_EQ(d->object("ThemeName"), Value(name));
            }
        }
        d->flush();
        EXPECT_EQ(readFile(file()), marked) << "an outer hold still holds";
        d->set("ThemeName", Value("Coral"));
    }
    d->flush();
    EXPECT_EQ(readFile(file()), marked) << "back as stored: no write";

    {
        platform::Defaults::WriteHold hold(*d);
        d->set("ThemeName", Value("Paper"));
        d->set("SignTextSize", Value(90.0));
        d->flush();
        EXPECT_EQ(readFile(file()), marked);
    }
    d->flush();
    auto back = open();
    EXPECT_EQ(back->object("ThemeName"), Value("Paper"));
    EXPECT_EQ(back->object("SignTextSize"), Value(90.0));
}

// Files no real settings could make: too deep, too big, or not a file at all. Each is refused
// quickly, kept aside as it is, logged once, and the program starts from empty settings.
TEST_F(FileDefaultsTest, HostileFilesAreUnreadableNotFatal) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        fs::file_type kept;
        const char* problem;  // what the log line gives as the reason
    };
    const Case cases[] = {
        {"20,000 nested arrays", [](const fs::path& p) { writeFile(p, std::string(20000, '[')); },
         fs::file_type::regular, "nested deeper than"},
        {"a value nested deeper than any setting",
         [](const fs::path& p) {
             writeFile(p, R"({"SignTextSize": 120, "k": )" + std::string(600, '[') + std::string(600, ']') + "}");
         },
         fs::file_type::regular, "nested deeper than"},
        {"a file past the size limit",
         [](const fs::path& p) {
             writeFile(p, "{}");
             fs::resize_file(p, FileDefaults::kMaxFileBytes + 1);
         },
         fs::file_type::regular, "larger than"},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo,
         "not a regular file"},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory,
         "not a regular file"},
        // An endless device is refused before anything is read from it. Root's writes could
        // replace /dev/zero itself if a write ever went through the link: root links to a zero
        // device of its own in the test's folder.
        {"a link to a character device",
         [](const fs::path& p) {
             fs::path device = "/dev/zero";
             if (geteuid() == 0) {
                 device = p.parent_path() / "zero-device";
                 ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0) << std::strerror(errno);
             }
             fs::create_symlink(device, p);
         },
         fs::file_type::symlink, "not a regular file"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart();
        c.make(file());
        auto regularBytes = fs::is_regular_file(file()) ? readFile(file()) : std::string();

        auto d = open();
        EXPECT_TRUE(d->keyList(kDomain).isAbsent());
        ASSERT_EQ(logLines().size(), 1u);
        EXPECT_NE(logLines()[0].find(file().string()), std::string::npos) << logLines()[0];
        EXPECT_NE(logLines()[0].find(std::string("(") + c.problem), std::string::npos) << logLines()[0];
        auto aside = file();
        aside += ".unreadable";
        EXPECT_EQ(fs::symlink_status(aside).type(), c.kept);
        if (c.kept == fs::file_type::symlink) {
            EXPECT_TRUE(fs::is_character_file(aside)) << "the device was replaced";
        }
        if (c.kept == fs::file_type::regular) {
            EXPECT_TRUE(readFile(aside) == regularBytes) << "kept byte for byte";
        }

        d->set("ThemeName", Value("Paper"));
        d->flush();
        EXPECT_EQ(logLines().size(), 1u) << "logged once";
        EXPECT_EQ(open()->object("ThemeName"), Value("Paper"));
    }
}

// A value that cannot be decoded costs that value only. The file as it was is kept aside before
// the first write that drops it, once.
TEST_F(FileDefaultsTest, OneUndecodableValueCostsOnlyThatValue) {
    const BadFile cases[] = {
        {"a malformed data tag", R"({"k": {"$data": 5}, "SignTextSize": 96})"},
        {"data that is not base64", R"({"k": {"$data": "*not base64*"}, "SignTextSize": 96})"},
        {"an unknown real", R"({"k": {"$real": "big"}, "SignTextSize": 96})"},
        {"a bad value deep inside", R"({"k": [1, {"$real": []}], "SignTextSize": 96})"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart();
        writeFile(file(), c.bytes);

        auto d = open();
        EXPECT_EQ(d->object("SignTextSize"), Value(96));
        EXPECT_TRUE(d->object("k").isAbsent());
        EXPECT_TRUE(logLines().empty()) << "nothing changed on disk yet";
        EXPECT_EQ(filesBeside(), std::vector<fs::path>{file().filename()});

        d->set("ThemeName", Value("Paper"));
        d->set("ThemeName", Value("Ink"));
        d->flush();
        auto aside = file();
        aside += ".unreadable";
        EXPECT_EQ(filesBeside(), (std::vector<fs::path>{file().filename(), aside.filename()}));
        EXPECT_EQ(readFile(aside), c.bytes);
        EXPECT_EQ(logLines().size(), 1u) << "logged once";
        if (!logLines().empty()) {
            EXPECT_NE(logLines()[0].find(aside.string()), std::string::npos);
        }

        auto again = open();
        EXPECT_EQ(again->object("ThemeName"), Value("Ink"));
        EXPECT_EQ(again->object("SignTextSize"), Value(96));
        again->set("ThemeName", Value("Paper"));
        again->flush();
        EXPECT_EQ(filesBeside().size(), 2u) << "a clean file is not kept aside again";
    }
}

// Another program's domain is only read: a file or a value there that cannot be read changes
// nothing on disk and says nothing.
TEST_F(FileDefaultsTest, AnotherDomainIsOnlyEverRead) {
    const char* other = "com.roomstacks.app";
    struct Case {
        const char* what;
        std::string bytes;
        Value keys;
    };
    const Case cases[] = {
        {"not JSON", "garbage", Value()},
        {"an array", "[1]", Value()},
        {"too deep", std::string(20000, '['), Value()},
        {"one bad value", R"({"A": {"$data": 5}, "B": "b"})", Value(Value::Array{Value("A"), Value("B")})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart();
        writeFile(file(other), c.bytes);
        auto before = fs::last_write_time(file(other));
        {
            auto d = open();
            EXPECT_EQ(d->keyList(other), c.keys);
            EXPECT_TRUE(d->appValue("A", other).isAbsent());
            d->set("DidMigrateLegacyDefaults", Value(true));
        }
        EXPECT_EQ(readFile(file(other)), c.bytes);
        EXPECT_EQ(fs::last_write_time(file(other)), before);
        EXPECT_EQ(filesBeside(), (std::vector<fs::path>{file(kDomain).filename(), file(other).filename()}));
        EXPECT_TRUE(logLines().empty());
    }
    writeFile(file(other), R"({"A": {"$data": 5}, "B": "b"})");
    EXPECT_EQ(open()->appValue("B", other), Value("b"));
}

// Temporaries of the program's file that a killed write left behind go at start; nothing else does.
TEST_F(FileDefaultsTest, StaleTemporariesOfTheProgramsFileAreRemovedAtStart) {
    std::string own = file().filename().string();
    for (auto name : {own + ".a1B2c3", own + ".ZZZZZZ", own + ".unreadable", own + ".abc", std::string("other.json.a1B2c3"),
                      own + ".a1B2c3.keep", own + ".bak-01"})
        writeFile(dir() / name, "{}");
    // Named like temporaries, but no write makes these: a link (to the user's file) and a folder.
    writeFile(dir() / "mine.json", "{}");
    fs::create_symlink(dir() / "mine.json", dir() / (own + ".Link01"));
    fs::create_directory(dir() / (own + ".Dir001"));
    open();
    EXPECT_EQ(filesBeside(), (std::vector<fs::path>{own + ".Dir001", own + ".Link01", own + ".a1B2c3.keep", own + ".abc",
                                                     own + ".bak-01", own + ".unreadable", "mine.json",
                                                     "other.json.a1B2c3"}));
    EXPECT_EQ(readFile(dir() / "mine.json"), "{}");
}

// A directory that cannot be written: each failing run is logged once, with its reason, and the
// values hold for this run; a later write that succeeds ends the run.
TEST_F(FileDefaultsTest, AFailingDirectoryIsLoggedOncePerRunOfFailures) {
    auto blocked = dir() / "blocked";
    writeFile(blocked, "a file where the directory should be");
    FileDefaults d(blocked / "zonelet", kDomain, log.get());
    for (int i = 0; i < 5; ++i) d.set("SignTextSize", Value(100 + i));
    d.flush();
    d.set("ThemeName", Value("Paper"));
    d.flush();
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0].rfind("[Zonelet] defaults: could not write " + (blocked / "zonelet" / "app.zonelet.json").string(), 0), 0u)
        << logLines()[0];
    EXPECT_NE(logLines()[0].find("Not a directory"), std::string::npos) << "the reason: " << logLines()[0];
    EXPECT_EQ(d.object("SignTextSize"), Value(104));

    fs::remove(blocked);
    d.set("SignTextSize", Value(1));
    d.flush();
    EXPECT_EQ(logLines().size(), 1u) << logLines().back();
    EXPECT_EQ(FileDefaults(blocked / "zonelet", kDomain, log.get()).object("ThemeName"), Value("Paper"))
        << "the retry wrote every value held";

    fs::remove_all(blocked);
    writeFile(blocked, "blocked again");
    d.set("SignTextSize", Value(2));
    d.flush();
    EXPECT_EQ(logLines().size(), 2u) << "a new run of failures is logged again";
}

TEST_F(FileDefaultsTest, ChangesAreSeenAtOnceAndTheLastOneReachesTheFile) {
    auto d = open();
    for (int i = 0; i < 200; ++i) {
        d->set("SignTextSize", Value(i));
        EXPECT_EQ(d->object("SignTextSize"), Value(i));
    }
    d->setAppValue("k", Value("other"), "other.domain");
    d->flush();
    auto back = open();
    EXPECT_EQ(back->object("SignTextSize"), Value(199));
    EXPECT_EQ(back->appValue("k", "other.domain"), Value("other"));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(FileDefaultsTest, TextThatIsNotUtf8FailsTheWriteButStaysForThisRun) {
    auto d = open();
    d->set("SignTextSize", Value(120.0));
    d->flush();
    auto before = readFile(file());
    d->set("SpaceNames", Value(Value::Dictionary{{"\xff\xfe", Value("Mail")}}));
    d->flush();
    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(d->object("SpaceNames")["\xff\xfe"], Value("Mail"));
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_NE(logLines()[0].find("could not write"), std::string::npos);
}

// A writer killed at any moment leaves a readable file holding a value no older than the last
// write that completed before the kill.
TEST_F(FileDefaultsTest, AWriterKilledAtRandomMomentsLosesNoCompletedWrite) {
    std::mt19937 random(20261218);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            alarm(20);
            platform::VirtualClock c;
            platform::SystemLog l(c, "child", false);
            FileDefaults d(dir(), kDomain, &l);
            for (std::int64_t n = 1;; ++n) {
                d.set("Counter", Value(n));
                d.set("Padding", Value(std::string(static_cast<std::size_t>(n % 5000), 'p')));
                d.flush();
                // Reported only once it is on disk.
                if (::write(pipeFds[1], &n, sizeof n) != sizeof n) _exit(3);
            }
        }
        ::close(pipeFds[1]);
        std::uniform_int_distribution<int> wait(0, 30000);
        usleep(static_cast<useconds_t>(wait(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        std::int64_t confirmed = 0, n = 0;
        while (::read(pipeFds[0], &n, sizeof n) == sizeof n) confirmed = n;
        ::close(pipeFds[0]);

        auto read = platform::readDomainFile(file(), FileDefaults::kMaxFileBytes);
        if (confirmed == 0 && read.state == platform::DomainFile::State::missing) continue;
        ASSERT_EQ(read.state, platform::DomainFile::State::read) << read.problem;
        auto counter = read.values["Counter"].asInt64();
        ASSERT_TRUE(counter);
        EXPECT_GE(*counter, confirmed);
    }
    freshLog();
    open();
    for (auto& name : filesBeside()) EXPECT_EQ(name, file().filename()) << "no temporaries left after a start";
}

// Runs `body` in a child process, as a user without any rights over the test's files when
// `unprivileged` (root's rights reach into any folder). The answer is what the body reported
// (empty when all held), or how the child died: a spin is stopped after ten seconds.
std::string inChild(bool unprivileged, const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(fds[0]);
        alarm(10);
        if (unprivileged && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        auto failure = body();
        if (!failure.empty() && ::write(fds[1], failure.data(), failure.size()) < 0) _exit(4);
        _exit(failure.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    std::string reported;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) reported.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status)) + " " + reported;
    if (WEXITSTATUS(status) == 3) return "could not give up root's rights";
    return reported;
}

// An unreadable file that cannot be moved aside, because no free name beside it can be found or
// taken, is left exactly as it is: the run starts at once on empty settings kept in memory, and
// says so once.
TEST_F(FileDefaultsTest, AFileThatCannotBeMovedAsideIsLeftAsItIsAndTheRunStaysInMemory) {
    struct Case {
        const char* what;
        fs::path folder;     // the settings folder
        std::string domain;  // the program's domain there
        bool unprivileged;   // run as a user that may not search the folder's parent
        std::string reason;  // why, as the log line gives it
    };
    const Case cases[] = {
        // Every name tried answers "permission denied", which is no answer to "is it free?".
        {"a folder that cannot be searched", dir() / "locked" / "zonelet", kDomain, true, "Permission denied"},
        // <domain>.json fits a file name, <domain>.json.unreadable does not.
        {"no room for a suffix in the file name", dir() / "long", std::string(245, 'd'), false, "File name too long"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.folder);
        auto path = c.folder / (c.domain + ".json");
        writeFile(path, "not json at all");
        if (c.unprivileged) fs::permissions(c.folder.parent_path(), fs::perms::none);
        auto failure = inChild(c.unprivileged, [&]() -> std::string {
            platform::VirtualClock childClock;
            platform::SystemLog childLog(childClock, "child", false);
            FileDefaults d(c.folder, c.domain, &childLog);
            if (!d.keyList(c.domain).isAbsent()) return "settings were read";
            d.setAppValue("ThemeName", Value("Paper"), c.domain);
            if (d.appValue("ThemeName", c.domain) != Value("Paper")) return "the change did not hold for the run";
            d.flush();
            auto entries = childLog.entries();
            if (entries.size() != 1) return std::to_string(entries.size()) + " log lines";
            auto& line = entries[0].message;
            if (line.rfind("[Zonelet] defaults: " + path.string() + " is unreadable (", 0) != 0 ||
                line.find("could not move it aside (" + c.reason + ")") == std::string::npos ||
                line.find("stay in memory") == std::string::npos)
                return "logged: " + line;
            return {};
        });
        if (c.unprivileged) fs::permissions(c.folder.parent_path(), fs::perms::owner_all);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(readFile(path), "not json at all") << "the user's only copy is untouched";
        std::vector<fs::path> left;
        for (auto& e : fs::directory_iterator(c.folder)) left.push_back(e.path());
        EXPECT_EQ(left, std::vector<fs::path>{path}) << "nothing written beside it";
    }
}

// A settings file that is a symbolic link (a dotfiles setup) stays one: each write replaces the
// file the link leads to, in that file's folder, with the file's permissions.
TEST_F(FileDefaultsTest, ASettingsFileThatIsALinkStaysALinkAndItsTargetTakesTheChanges) {
    auto dotfiles = dir() / "dotfiles";
    auto target = dotfiles / "zonelet.json";
    struct Case {
        const char* what;
        std::function<void()> link;  // makes the link(s) at file(), ending at `target`
        bool targetExists;
    };
    const Case cases[] = {
        {"a relative link", [&] { fs::create_symlink("dotfiles/zonelet.json", file()); }, true},
        {"an absolute link", [&] { fs::create_symlink(target, file()); }, true},
        {"a link to a link",
         [&] {
             fs::create_symlink("zonelet.json", dotfiles / "current.json");
             fs::create_symlink(dotfiles / "current.json", file());
         },
         true},
        {"a link whose file is not there yet", [&] { fs::create_symlink("dotfiles/zonelet.json", file()); }, false},
    };
    const auto chosen = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir());
        fs::create_directories(dotfiles);
        freshLog();
        if (c.targetExists) {
            writeFile(target, R"({"ThemeName": "Coral", "SignTextSize": 96})");
            fs::permissions(target, chosen);
        }
        c.link();
        // A write killed part-way through an earlier run left its temporary beside the target.
        writeFile(dotfiles / "zonelet.json.Zz9Yy8", "{}");
        auto linkText = fs::read_symlink(file());
        auto before = filesBeside();
        auto dotfilesBefore = std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()) - 1;
        {
            auto d = open();
            if (c.targetExists) {
                EXPECT_EQ(d->object("ThemeName"), Value("Coral"));
            }
            d->set("ThemeName", Value("Paper"));
            d->flush();
        }
        EXPECT_TRUE(fs::is_symlink(file())) << "the link stays a link";
        EXPECT_EQ(fs::read_symlink(file()), linkText);
        auto stored = platform::readDomainFile(target, FileDefaults::kMaxFileBytes);
        ASSERT_EQ(stored.state, platform::DomainFile::State::read) << stored.problem;
        EXPECT_EQ(stored.values["ThemeName"], Value("Paper"));
        if (c.targetExists) {
            EXPECT_EQ(stored.values["SignTextSize"], Value(96));
            EXPECT_EQ(fs::status(target).permissions(), chosen) << "the target keeps its permissions";
        }
        EXPECT_EQ(open()->object("ThemeName"), Value("Paper"));
        EXPECT_EQ(filesBeside(), before) << "nothing left beside the link";
        EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()),
                  dotfilesBefore + (c.targetExists ? 0 : 1))
            << "nothing left beside the target, nor the stale temporary there";
        EXPECT_TRUE(logLines().empty());
    }
}

// Values that could not be decoded are kept aside before the first write without them; behind a
// link, what is kept is the file the link leads to, as it was.
TEST_F(FileDefaultsTest, AFileKeptAsideBehindALinkKeepsTheBytesTheLinkLedTo) {
    const std::string original = R"({"k": {"$data": 5}, "SignTextSize": 96})";
    fs::create_directories(dir() / "dotfiles");
    writeFile(dir() / "dotfiles" / "zonelet.json", original);
    fs::create_symlink("dotfiles/zonelet.json", file());
    {
        auto d = open();
        d->set("ThemeName", Value("Paper"));
        d->flush();
    }
    auto aside = file();
    aside += ".unreadable";
    EXPECT_FALSE(fs::is_symlink(aside));
    EXPECT_EQ(readFile(aside), original);
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(open()->object("ThemeName"), Value("Paper"));
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0].rfind("[Zonelet] defaults: ", 0), 0u) << logLines()[0];
}

// Values that could not be decoded, when they cannot be kept aside first (the settings folder
// holding the link is read-only, the folder of the file it leads to is not), are not written
// away: the run keeps its changes in memory and the file stays as it was.
TEST_F(FileDefaultsTest, ValuesThatCannotBeKeptAsideAreNotWrittenAway) {
    const std::string original = R"({"k": {"$data": 5}, "SignTextSize": 96})";
    auto settings = dir() / "settings", dotfiles = dir() / "dotfiles";
    fs::create_directories(settings);
    fs::create_directories(dotfiles);
    writeFile(dotfiles / "zonelet.json", original);
    fs::create_symlink(dotfiles / "zonelet.json", settings / (std::string(kDomain) + ".json"));
    const bool root = geteuid() == 0;
    // The child runs as a user that owns the dotfiles but may not write the settings folder.
    if (root) {
        ASSERT_EQ(chown(dotfiles.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown((dotfiles / "zonelet.json").c_str(), 65534, 65534), 0);
        fs::permissions(dir(), fs::perms::owner_all | fs::perms::others_exec);
    } else {
        fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_exec);
    }
    auto failure = inChild(root, [&]() -> std::string {
        platform::VirtualClock childClock;
        platform::SystemLog childLog(childClock, "child", false);
        FileDefaults d(settings, kDomain, &childLog);
        if (d.object("SignTextSize") != Value(96)) return "the readable value was not read";
        d.set("ThemeName", Value("Paper"));
        d.flush();
        if (d.object("ThemeName") != Value("Paper")) return "the change did not hold for the run";
        auto entries = childLog.entries();
        if (entries.size() != 1 || entries[0].message.find("could not be kept aside") == std::string::npos ||
            entries[0].message.rfind("[Zonelet] defaults: ", 0) != 0)
            return entries.empty() ? std::string("nothing logged") : "logged: " + entries[0].message;
        return {};
    });
    fs::permissions(settings, fs::perms::owner_all);
    fs::permissions(dir(), fs::perms::owner_all);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(readFile(dotfiles / "zonelet.json"), original) << "the values that could not be read are still there";
}

// The settings are the user's alone: a new file is 0600 and the folders made for it are 0700,
// whatever the umask; a file the user has given other permissions keeps them.
TEST_F(FileDefaultsTest, FilesAndFoldersMadeForTheSettingsAreTheUsersAlone) {
    auto oldMask = ::umask(022);
    fs::permissions(dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    auto nested = dir() / "config" / "zonelet";
    {
        FileDefaults d(nested, kDomain, log.get());
        d.set("ThemeName", Value("Paper"));
        d.flush();
    }
    auto path = nested / (std::string(kDomain) + ".json");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(nested).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir() / "config").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir()).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec)
        << "a folder that was there keeps its mode";

    const auto chosen = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(path, chosen);
    {
        FileDefaults d(nested, kDomain, log.get());
        d.set("ThemeName", Value("Ink"));
        d.flush();
    }
    EXPECT_EQ(fs::status(path).permissions(), chosen) << "the replaced file keeps the user's permissions";
    EXPECT_EQ(FileDefaults(nested, kDomain, log.get()).object("ThemeName"), Value("Ink"));
    ::umask(oldMask);
    EXPECT_TRUE(logLines().empty());
}

// A write whose last step, the rename over the file, fails is a failed write: logged, and its
// temporary file removed.
TEST_F(FileDefaultsTest, AWriteThatCannotReplaceTheFileIsReportedAndLeavesNoTemporary) {
    auto d = open();
    d->set("ThemeName", Value("Coral"));
    d->flush();
    // Something else takes the file's place while the program runs: a folder cannot be renamed over.
    fs::remove(file());
    fs::create_directories(file() / "inside");
    d->set("ThemeName", Value("Paper"));
    d->flush();
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0].rfind("[Zonelet] defaults: could not write " + file().string() + " (", 0), 0u)
        << logLines()[0];
    EXPECT_EQ(filesBeside(), std::vector<fs::path>{file().filename()}) << "no temporary left";
    EXPECT_EQ(d->object("ThemeName"), Value("Paper")) << "the value holds for the run";
}

// The last writes of a run still report a failure when the defaults go away without a flush.
TEST_F(FileDefaultsTest, AWriteFailingAsTheDefaultsGoAwayIsStillLogged) {
    auto blocked = dir() / "blocked";
    writeFile(blocked, "a file where the folder should be");
    {
        FileDefaults d(blocked / "zonelet", kDomain, log.get());
        d.set("ThemeName", Value("Paper"));
    }
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0].rfind("[Zonelet] defaults: could not write ", 0), 0u) << logLines()[0];
}

// The size limit is the largest file read: one byte more is refused.
TEST_F(FileDefaultsTest, AFileOfExactlyTheSizeLimitIsRead) {
    const std::string json = R"({"ThemeName": "Paper"})";
    struct Case {
        std::size_t size;
        platform::DomainFile::State state;
    };
    const std::uintmax_t limit = 64;
    const Case cases[] = {
        {63, platform::DomainFile::State::read},
        {64, platform::DomainFile::State::read},
        {65, platform::DomainFile::State::unreadable},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.size);
        writeFile(file(), json + std::string(c.size - json.size(), ' '));
        ASSERT_EQ(fs::file_size(file()), c.size);
        auto read = platform::readDomainFile(file(), limit);
        EXPECT_EQ(read.state, c.state) << read.problem;
        if (c.state == platform::DomainFile::State::read) {
            EXPECT_EQ(read.values["ThemeName"], Value("Paper"));
        } else {
            EXPECT_EQ(read.problem, "larger than 64 bytes");
        }
    }
}

// Quitting on SIGTERM (as on SIGINT or from the menu) writes what is still pending first.
TEST_F(FileDefaultsTest, TheProgramWritesPendingSettingsWhenItIsTerminated) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", temp.path());
    env.insert("XDG_STATE_HOME", temp.path() + "/state");  // the program's log file
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ZONELET_PATH, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The tour starts from the running event loop, with the signals handled and settings written.
    std::string seen;
    while (seen.find("tour start") == std::string::npos && p.waitForReadyRead(10000))
        seen += p.readAll().toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << seen;
    auto stored = platform::readDomainFile(dir() / "zonelet" / "app.zonelet.json", FileDefaults::kMaxFileBytes);
    ASSERT_EQ(stored.state, platform::DomainFile::State::read) << stored.problem;
    EXPECT_EQ(stored.values["DidMigrateLegacyDefaults"], Value(true));
}

TEST(MemoryDefaultsTest, KeepsDomainsApartAndAnswersNoKeyListForAnEmptyDomain) {
    platform::MemoryDefaults d(kDomain);
    d.set("k", Value(1));
    d.setAppValue("k", Value(2), "other");
    EXPECT_EQ(d.object("k"), Value(1));
    EXPECT_EQ(d.appValue("k", "other"), Value(2));
    d.setAppValue("k", Value(), "other");
    EXPECT_TRUE(d.keyList("other").isAbsent());
    EXPECT_TRUE(d.keyList("never").isAbsent());
}

TEST(ValueTest, KindsStayDistinct) {
    EXPECT_FALSE(Value(true).asInt64());
    EXPECT_FALSE(Value(1).asBool());
    EXPECT_FALSE(Value(1.0).isInteger());
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_EQ(Value(std::uint64_t{5}), Value(5)) << "one integer, however it was made";
    EXPECT_FALSE(Value(std::int64_t{-1}).asUInt64());
    EXPECT_FALSE(Value(std::numeric_limits<std::uint64_t>::max()).asInt64());
}

TEST(ValueTest, PlainJsonAsScenariosWriteIt) {
    EXPECT_EQ(Value::fromPlainJson(R"({"data": "AAH/"})"), Value(Value::Data{0, 1, 255}));
    EXPECT_EQ(Value::fromPlainJson("3"), Value(3));
    EXPECT_EQ(Value::fromPlainJson("3.0"), Value(3.0));
    EXPECT_EQ(Value::fromPlainJson(R"(["a", true])"), Value(Value::Array{Value("a"), Value(true)}));
    std::string error;
    EXPECT_FALSE(Value::fromPlainJson("{broken", &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(Value::fromPlainJson(R"({"data": "not base64!"})", &error));
    EXPECT_NE(error.find("base64"), std::string::npos) << error;
}

}  // namespace
