// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KWin's virtual desktops, followed over its D-Bus interface (org.kde.KWin,
// /VirtualDesktopManager). Each desktop has an id of KWin's own that survives removal, insertion
// and restarts; positions count from 0. The list and the current desktop follow KWin's signals
// (nothing is polled); a switch sets `current` and a rename calls setDesktopName, so that KWin,
// its configuration, the pager and Xwayland's root all agree. Calls never wait for KWin: the
// compositor may be busy drawing the very screen this program is on.

#include <QDBusConnection>
#include <QObject>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace platform::kwin {

struct KWinDesktop {
    std::uint32_t position = 0;
    std::string id;
    std::string name;
    bool operator==(const KWinDesktop&) const = default;
};

// The desktops from a `desktops` value as KWin sends it (an array of (position, id, name)
// structures; the position comes as a signed or an unsigned integer), ordered by position.
// Entries with an empty id, or an id seen already, are dropped; anything else than such an
// array gives nothing.
std::optional<std::vector<KWinDesktop>> desktopsFrom(const QVariant& value);

class KWinDesktops : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kService = "org.kde.KWin";
    static constexpr const char* kPath = "/VirtualDesktopManager";
    static constexpr const char* kInterface = "org.kde.KWin.VirtualDesktopManager";

    // Whether there is a session bus to ask (its address is known); ask before connecting to it.
    static bool sessionBusKnown();
    // Whether KWin's desktop manager answers on that bus (one short call, at start only).
    static bool available(const QDBusConnection& bus);

    // Reads the desktops and the current one once (waiting for the answer, at start only, with
    // the event loop running so that a KWin in this very process can answer), then
    // follows KWin's signals.
    explicit KWinDesktops(QDBusConnection bus);
    ~KWinDesktops() override;

    const std::vector<KWinDesktop>& desktops() const { return desktops_; }
    // KWin's current desktop id, when it is one of the listed desktops.
    std::optional<std::string> current() const;
    const KWinDesktop* find(std::string_view id) const;

    // Asks KWin to make that desktop current / to rename it. Unknown ids are ignored.
    void switchTo(const std::string& id);
    void rename(const std::string& id, const std::string& name);

    // Told after the list (count, order, names) changed and after the current desktop changed.
    std::function<void()> onDesktopsChanged;
    std::function<void()> onCurrentChanged;

    // Whether the first read succeeded.
    bool isValid() const { return valid_; }

private Q_SLOTS:
    void signalled(const QDBusMessage& message);

private:
    void refresh();
    void listArrived(QDBusPendingCallWatcher* call);
    void setDesktops(std::vector<KWinDesktop> desktops);
    void setCurrent(std::string id);

    QDBusConnection bus_;
    std::vector<KWinDesktop> desktops_;
    std::string current_;
    bool valid_ = false;
    // A change seen while a read is out asks for one more read when it arrives.
    bool reading_ = false;
    bool readAgain_ = false;
};

}  // namespace platform::kwin
