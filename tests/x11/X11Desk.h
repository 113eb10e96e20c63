#pragma once
// One desktop for the contract checks, either simulated or the private X11 desktop, with the
// outside world's actions (another program switching desktops, the user clicking) and a wait
// that runs the desktop's clock.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Services.h"
#include "platform/qt/QtMainQueueDriver.h"
#include "platform/sim/World.h"
#include "platform/x11/X11Backend.h"

namespace x11test {

// Whether the suite runs on the private X desktop the project's script starts.
bool privateDesktop();
// Runs a program to its end; its exit status (-1 when it could not start). A quiet run drops
// what it writes to standard error.
int run(const std::string& program, const std::vector<std::string>& arguments, bool quiet = false);
// Clears what earlier cases left on the root window and puts the desktop back: `count`
// desktops, the first one current.
void resetDesktop(int count = 4);

class Desk {
public:
    virtual ~Desk() = default;
    virtual platform::Services services() = 0;
    virtual std::string name() const = 0;
    // Another program makes the desktop at `index` (0-based) current.
    virtual void outsideSwitch(int index) = 0;
    // The user clicks, outside the program.
    virtual void outsideClick() = 0;
    // Runs the desktop until `done` holds or `seconds` pass; whether it held.
    virtual bool waitFor(const std::function<bool()>& done, double seconds) = 0;
    // Runs the desktop for that long.
    void runFor(double seconds) {
        waitFor([] { return false; }, seconds);
    }
};

class SimDesk : public Desk {
public:
    SimDesk();
    platform::Services services() override { return world.services(); }
    std::string name() const override { return "sim"; }
    void outsideSwitch(int index) override;
    void outsideClick() override;
    bool waitFor(const std::function<bool()>& done, double seconds) override;

    sim::World world;
};

class X11Desk : public Desk {
public:
    // `configDirectory` keeps the slots file; a fresh temporary one when empty.
    explicit X11Desk(std::string configDirectory = {});
    platform::Services services() override;
    std::string name() const override { return "x11"; }
    void outsideSwitch(int index) override;
    void outsideClick() override;
    bool waitFor(const std::function<bool()>& done, double seconds) override;
    std::string slotsFile() const { return config_ + "/x11-desktops.json"; }

    platform::qt::RealClock clock;
    std::unique_ptr<sim::World> world;  // queue, centres and log on the real clock
    std::unique_ptr<platform::qt::QtMainQueueDriver> driver;
    std::unique_ptr<platform::x11::X11Backend> backend;

private:
    QTemporaryDir temporary_;
    std::string config_;
};

std::unique_ptr<Desk> makeDesk(const std::string& name);

// A contract case, run once on each desktop ("sim", "x11"): the desk made and its services
// taken, or the case skipped where there is no private X desktop.
class ContractTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override;

    std::unique_ptr<Desk> desk;
    platform::Services services;
};

// A case that runs the real program as a process of its own on the private X desktop (skipped
// where there is none), on a desktop put back as `resetDesktop` leaves it. The program's files
// live in a temporary directory: its settings, its log and its socket; it is killed at the end
// of the case if it still runs.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The environment the program runs in, for it and for the commands sent to it.
    QProcessEnvironment environment() const;
    // Starts the program with these arguments; a failure to start fails the case.
    void start(const QStringList& arguments = {});
    // Runs until `done` holds or `seconds` pass, collecting what the program writes to its
    // standard error in `errors`; whether it held.
    bool waitFor(const std::function<bool()>& done, double seconds);
    // Whether the program has written `text` to its standard error (as far as read).
    bool logged(std::string_view text) const { return errors.find(text) != std::string::npos; }

    QTemporaryDir temporary;
    QProcess program;
    std::string errors;
    // Qt's logging rules for the program (none: its defaults).
    QString loggingRules;
};

}  // namespace x11test
