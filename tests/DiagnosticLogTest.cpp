// The diagnostic log: what the log tool's output becomes on the pasteboard and in the status
// line, and how the two buttons behave while a gather runs.

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "DiagnosticLog.h"
#include "SimFixture.h"

namespace {

using zonelet::DiagnosticLog;

class DiagnosticLogTest : public testing_support::SimTest {
protected:
    DiagnosticLogTest() { context(); }

    // Replaces the desktop's log tool with one that prints `out` and `err` and exits `status`.
    void installTool(std::string out, std::string err = {}, int status = 0) {
        // The lambda copies the three values, since it runs after installTool() has returned. It
        // ignores its arguments, so the answer is the same for any query.
        world->processes.install(sim::SimProcessLauncher::kLogToolPath, [=](const std::vector<std::string>&) {
            return sim::ToolRun{out, err, status};
        });
    }

    DiagnosticLog::StatusLine statusLine() {
        // Reads `label` when called, not when created, so a gather already under way finds a label
        // that was swapped in later. A deleted label reads as null through the QPointer.
        return [this]() -> QLabel* { return label; };
    }

    // Clicks "Copy Diagnostic Log to Clipboard" and lets the main queue deliver the result.
    void copyLog() {
        DiagnosticLog::copyDiagnosticLog(&button, statusLine());
        // Zero seconds is enough when background work isn't held, and the simulated clock stays
        // where the test put it.
        world->runFor(0);
    }

    // The placeholder tells a pasteboard that was never written from one holding an empty string.
    std::string pasteboard() const { return world->pasteboard.string().value_or("(nothing)"); }
    std::string status() const { return label ? label->text().toStdString() : "(no label)"; }

    QPushButton button{"Copy Diagnostic Log to Clipboard"};
    QPointer<QLabel> label = new QLabel;
    // Must stay declared after `label`, because members are initialized in declaration order and
    // this takes its pointer from there. The QPointer only observes; this is the owner.
    std::unique_ptr<QLabel> ownedLabel{label.data()};
};

TEST_F(DiagnosticLogTest, CopiesTheOutputUnchangedAndCountsItsNonEmptyLines) {
    struct Case {
        const char* output;
        const char* status;
    };
    // Empty lines are copied but not counted: "first\n\nsecond\n" splits into "first", "",
    // "second" and "", which gives 2. A count of one takes the singular "line".
    const Case cases[] = {
        {"first\n\nsecond\n", "Copied 2 log lines to clipboard."},
        {"only line", "Copied 1 log line to clipboard."},
        {"\n\nlate start", "Copied 1 log line to clipboard."},
        {"a\nb\nc\n\n\n", "Copied 3 log lines to clipboard."},
        {"  \n", "Copied 1 log line to clipboard."},  // blanks are text
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.output);
        // Replaces the tool of the previous row. The pasteboard carries over too, but no two rows
        // share an output, so a copy that did nothing would fail.
        installTool(c.output);
        copyLog();
        EXPECT_EQ(pasteboard(), c.output);
        EXPECT_EQ(status(), c.status);
        EXPECT_TRUE(button.isEnabled());
    }
}

TEST_F(DiagnosticLogTest, RunsTheQueryWithoutAShell) {
    copyLog();
    auto launches = world->processes.launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].executable, "/usr/bin/log");
    // The predicate is a single argument with its double quotes intact. The single quotes in the
    // command meant for Terminal are shell quoting and must not appear here.
    EXPECT_EQ(launches[0].arguments, (std::vector<std::string>{"show", "--predicate", "process == \"Zonelet\"",
                                                               "--last", "10m", "--style", "compact"}));
}

TEST_F(DiagnosticLogTest, CopiesTheProgramsLogLinesOfTheLastTenMinutes) {
    zonelet::logLine("too old to matter");
    // Puts the first line at 0 s and the next at 660 s. The copy happens at 662.5 s, so a
    // ten-minute window starts at 62.5 s and leaves the first line out.
    world->runFor(11 * 60);
    zonelet::logLine("Space list changed");
    world->runFor(2.5);
    zonelet::logLine("Tour finished");
    copyLog();
    EXPECT_EQ(pasteboard(),
              "00:11:00.000 Df Zonelet [Zonelet] Space list changed\n"
              "00:11:02.500 Df Zonelet [Zonelet] Tour finished\n");
    EXPECT_EQ(status(), "Copied 2 log lines to clipboard.");
}

TEST_F(DiagnosticLogTest, NoOutputIsSaidInsteadOfCopyingNothing) {
    installTool("");
    copyLog();
    EXPECT_EQ(pasteboard(), "(no log output \u2014 make sure you reproduced the issue recently)");
    // The placeholder text is counted like any other log, hence one line and not zero.
    EXPECT_EQ(status(), "Copied 1 log line to clipboard.");
}

TEST_F(DiagnosticLogTest, AToolThatCannotStartGivesTheCommandToRunByHand) {
    world->processes.uninstall(sim::SimProcessLauncher::kLogToolPath);
    copyLog();
    EXPECT_EQ(pasteboard(),
              "Failed to run log command: The program \"/usr/bin/log\" could not be started: No such file or "
              "directory.\n\nRun this in Terminal instead:\n"
              "log show --predicate 'process == \"Zonelet\"' --last 10m --style compact");
    // The three are the failure sentence, the Terminal hint and the command; the blank line
    // between them isn't counted.
    EXPECT_EQ(status(), "Copied 3 log lines to clipboard.");
    EXPECT_TRUE(button.isEnabled());
}

TEST_F(DiagnosticLogTest, AFailingToolsMessageIsCopiedAsTheLog) {
    // Standard output is empty, so the text on standard error is what gets copied, without a
    // "Failed to run" preface: the tool did start.
    installTool("", "log: Cannot open the log store\n", 1);
    copyLog();
    EXPECT_EQ(pasteboard(), "log: Cannot open the log store\n");
    EXPECT_EQ(status(), "Copied 1 log line to clipboard.");
}

TEST_F(DiagnosticLogTest, InvalidUtf8IsKeptWithReplacementCharacters) {
    installTool("name \xFF\xFE here\nsecond \xE2\x82\n");
    copyLog();
    // FF and FE can't begin a character, so each becomes its own U+FFFD. E2 82 is the start of a
    // three-byte character and becomes one. The newline that cuts it off survives, which keeps the
    // count at 2.
    EXPECT_EQ(pasteboard(), "name \uFFFD\uFFFD here\nsecond \uFFFD\n");
    EXPECT_EQ(status(), "Copied 2 log lines to clipboard.");
}

TEST(DiagnosticLogDecoding, ReplacesEachMaximalInvalidSubpart) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // A cut-off but so far valid prefix gives one U+FFFD, while bytes that can't belong together
    // give one each. After ED the next byte may be at most 9F, so ED A0 80 gives three. The NUL
    // row passes its length, 3 + 1 + 6 = 10, because a plain literal would end at the NUL. The "A"
    // is a separate literal so that it isn't read as another hex digit of the escape.
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x98\x80"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
        {"\x80", "\uFFFD"},                               // lone continuation byte
        {"\xC0\xAF", "\uFFFD\uFFFD"},                     // overlong form
        {"\xE2\x82", "\uFFFD"},                           // cut off at the end
        {"\xE2\x82" "A", "\uFFFD" "A"},                   // cut off by the next character
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\xF0\x9F\x98", "\uFFFD"},
        {"\xFF", "\uFFFD"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(DiagnosticLog::decodeLossily(c.bytes), c.text);
    }
}

TEST_F(DiagnosticLogTest, TheButtonIsDisabledAndTheStatusSaysSoWhileTheToolRuns) {
    installTool("line\n");
    // Has to come before the click, otherwise the gather could finish before the waiting state is
    // checked.
    world->background.hold();
    DiagnosticLog::copyDiagnosticLog(&button, statusLine());
    world->runFor(5);
    EXPECT_EQ(status(), "Gathering log\u2026");
    EXPECT_FALSE(button.isEnabled());
    // Starting a gather leaves the pasteboard alone; it is written once the result arrives.
    EXPECT_FALSE(world->pasteboard.string().has_value());

    world->background.release();
    world->runFor(0);
    EXPECT_EQ(pasteboard(), "line\n");
    EXPECT_EQ(status(), "Copied 1 log line to clipboard.");
    EXPECT_TRUE(button.isEnabled());
}

TEST_F(DiagnosticLogTest, CopyCommandDuringAGatherIsOverwrittenByTheLogWhenItArrives) {
    installTool("one\ntwo\n");
    world->background.hold();
    DiagnosticLog::copyDiagnosticLog(&button, statusLine());
    // No queue run follows, so the command must be copied within the call itself. It also leaves
    // the button disabled, as the gather is still pending.
    DiagnosticLog::copyLogCommand(statusLine());
    EXPECT_EQ(pasteboard(), "log show --predicate 'process == \"Zonelet\"' --last 10m --style compact");
    EXPECT_EQ(status(), "Command copied to clipboard.");
    EXPECT_FALSE(button.isEnabled());

    world->background.release();
    world->runFor(0);
    EXPECT_EQ(pasteboard(), "one\ntwo\n");
    EXPECT_EQ(status(), "Copied 2 log lines to clipboard.");
    EXPECT_TRUE(button.isEnabled());
}

TEST_F(DiagnosticLogTest, ARebuildDuringAGatherGetsTheResultOnItsNewStatusLine) {
    installTool("one\n");
    world->background.hold();
    auto oldButton = std::make_unique<QPushButton>();
    DiagnosticLog::copyDiagnosticLog(oldButton.get(), statusLine());
    // Keeps the old label alive, so the test can show that the late result doesn't touch it.
    auto oldLabel = std::move(ownedLabel);
    label = new QLabel;  // the rebuilt tab's empty status line
    ownedLabel.reset(label.data());
    // The gather was started with this button, so its completion has to cope with the button being
    // deleted.
    oldButton.reset();   // the old content is gone

    world->background.release();
    world->runFor(0);
    EXPECT_EQ(status(), "Copied 1 log line to clipboard.");
    EXPECT_EQ(oldLabel->text().toStdString(), "Gathering log\u2026");
    EXPECT_EQ(pasteboard(), "one\n");
}

TEST_F(DiagnosticLogTest, WithoutAStatusLineBothActionsStillCopy) {
    installTool("a\nb\n");
    // Covers a getter that returns null; the command copy below gets an empty getter instead.
    DiagnosticLog::copyDiagnosticLog(&button, [] { return static_cast<QLabel*>(nullptr); });
    world->runFor(0);
    EXPECT_EQ(pasteboard(), "a\nb\n");
    EXPECT_TRUE(button.isEnabled());

    DiagnosticLog::copyLogCommand({});
    EXPECT_EQ(pasteboard(), "log show --predicate 'process == \"Zonelet\"' --last 10m --style compact");
}

}  // namespace
