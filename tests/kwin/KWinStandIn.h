// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KWin's virtual-desktop interface as the tests see it. On a private session bus (the test runs
// under dbus-run-session) a stand-in answers as KWin 5.27 does: positions as unsigned integers,
// ids as uuids, a signal after every change. Under scripts/kwin-desktop (ZONELET_KWIN_DESKTOP
// set) the real headless KWin answers instead, reset to its four named desktops before each test.
// `Outside` is another client of that interface: a pager, a script, the user at KWin's settings.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <memory>
#include <string>
#include <vector>

#include "platform/kwin/KWinDesktops.h"

namespace kwintest {

bool realKWin();

class StandIn : public QDBusVirtualObject {
public:
    // Registers org.kde.KWin on a connection of its own.
    StandIn();
    ~StandIn() override;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    std::vector<platform::kwin::KWinDesktop> desktops;
    std::string current;
    int renameCalls = 0;
    // The next Get of `desktops` answers with this instead (a broken or foreign KWin).
    std::optional<QVariant> brokenList;

private:
    void renumber();
    void emitSignal(const char* name, const QVariantList& arguments);
    QVariant listValue() const;
    QDBusConnection bus_;
};

// Synchronous calls from another client.
struct Outside {
    std::vector<platform::kwin::KWinDesktop> list();
    std::string current();
    void setCurrent(const std::string& id);
    void rename(const std::string& id, const std::string& name);
    void remove(const std::string& id);
    void create(unsigned position, const std::string& name);
    // Back to Mail, Code, Web, Chat with Mail current (ids kept where the names are).
    void reset();
};

}  // namespace kwintest
