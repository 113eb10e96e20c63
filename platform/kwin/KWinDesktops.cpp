// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinDesktops.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace platform::kwin {

namespace {

constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// More desktops than KWin allows (20); a longer list is not believed past this.
constexpr std::size_t kMaxDesktops = 1024;
// At start the first answer is waited for this long at most.
constexpr int kStartTimeoutMs = 2000;

QDBusMessage propertyGet(const char* name) {
    auto m = QDBusMessage::createMethodCall(KWinDesktops::kService, KWinDesktops::kPath, kProperties, "Get");
    m << QString(KWinDesktops::kInterface) << QString(name);
    return m;
}

// A property answer is a variant around the value.
QVariant unwrap(const QVariant& v) {
    if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        return qvariant_cast<QDBusVariant>(v).variant();
    return v;
}

}  // namespace

std::optional<std::vector<KWinDesktop>> desktopsFrom(const QVariant& value) {
    auto v = unwrap(value);
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
    // Read through a const argument: its non-const members write.
    const auto arg = qvariant_cast<QDBusArgument>(v);
    if (arg.currentType() != QDBusArgument::ArrayType) return std::nullopt;
    std::vector<KWinDesktop> out;
    std::set<std::string> seen;
    arg.beginArray();
    while (!arg.atEnd()) {
        if (arg.currentType() != QDBusArgument::StructureType) return std::nullopt;
        arg.beginStructure();
        KWinDesktop d;
        bool ok = false;
        auto position = arg.asVariant().toLongLong(&ok);
        if (!ok || arg.atEnd()) return std::nullopt;
        auto id = arg.asVariant();
        if (arg.atEnd()) return std::nullopt;
        auto name = arg.asVariant();
        arg.endStructure();
        if (id.userType() != QMetaType::QString || name.userType() != QMetaType::QString) return std::nullopt;
        d.position = static_cast<std::uint32_t>(std::clamp<long long>(position, 0, kMaxDesktops));
        d.id = id.toString().toStdString();
        d.name = name.toString().toStdString();
        if (d.id.empty() || !seen.insert(d.id).second) continue;
        if (out.size() < kMaxDesktops) out.push_back(std::move(d));
    }
    arg.endArray();
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.position < b.position; });
    return out;
}

bool KWinDesktops::sessionBusKnown() {
    // Without an address libdbus may launch a bus of its own for the X display, one that
    // outlives this program; KWin is never on such a bus.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus");
}

bool KWinDesktops::available(const QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    auto reply = QDBusConnection(bus).call(propertyGet("count"), QDBus::BlockWithGui, kStartTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

KWinDesktops::KWinDesktops(QDBusConnection bus) : bus_(std::move(bus)) {
    for (const char* signal : {"currentChanged", "countChanged", "desktopCreated", "desktopRemoved",
                               "desktopDataChanged"})
        bus_.connect(kService, kPath, kInterface, signal, this, SLOT(signalled(QDBusMessage)));
    auto list = bus_.call(propertyGet("desktops"), QDBus::BlockWithGui, kStartTimeoutMs);
    auto current = bus_.call(propertyGet("current"), QDBus::BlockWithGui, kStartTimeoutMs);
    if (list.type() == QDBusMessage::ReplyMessage && !list.arguments().isEmpty())
        if (auto desktops = desktopsFrom(list.arguments().first())) {
            desktops_ = std::move(*desktops);
            valid_ = true;
        }
    if (current.type() == QDBusMessage::ReplyMessage && !current.arguments().isEmpty())
        current_ = unwrap(current.arguments().first()).toString().toStdString();
}

KWinDesktops::~KWinDesktops() = default;

std::optional<std::string> KWinDesktops::current() const {
    if (find(current_)) return current_;
    return std::nullopt;
}

const KWinDesktop* KWinDesktops::find(std::string_view id) const {
    auto it = std::find_if(desktops_.begin(), desktops_.end(), [id](auto& d) { return d.id == id; });
    return it == desktops_.end() ? nullptr : &*it;
}

void KWinDesktops::switchTo(const std::string& id) {
    if (!find(id)) return;
    auto m = QDBusMessage::createMethodCall(kService, kPath, kProperties, "Set");
    m << QString(kInterface) << QString("current")
      << QVariant::fromValue(QDBusVariant(QString::fromStdString(id)));
    // The change comes back as currentChanged, which is where it is followed.
    bus_.asyncCall(m);
}

void KWinDesktops::rename(const std::string& id, const std::string& name) {
    if (!find(id)) return;
    auto m = QDBusMessage::createMethodCall(kService, kPath, kInterface, "setDesktopName");
    m << QString::fromStdString(id) << QString::fromStdString(name);
    bus_.asyncCall(m);
}

void KWinDesktops::signalled(const QDBusMessage& message) {
    if (message.member() == "currentChanged") {
        if (!message.arguments().isEmpty()) setCurrent(message.arguments().first().toString().toStdString());
        return;
    }
    // Creation and removal move other desktops too: the whole list is read again.
    refresh();
}

void KWinDesktops::refresh() {
    if (reading_) {
        readAgain_ = true;
        return;
    }
    reading_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(propertyGet("desktops")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &KWinDesktops::listArrived);
    // KWin keeps the current position when a desktop before it goes, and says nothing about
    // the desktop now current there: its current desktop is read with the list.
    auto* current = new QDBusPendingCallWatcher(bus_.asyncCall(propertyGet("current")), this);
    connect(current, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *call;
        if (!reply.isError()) setCurrent(reply.value().variant().toString().toStdString());
    });
}

void KWinDesktops::listArrived(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    reading_ = false;
    QDBusPendingReply<QDBusVariant> reply = *call;
    if (!reply.isError() && !reply.reply().arguments().isEmpty())
        if (auto desktops = desktopsFrom(reply.reply().arguments().first())) setDesktops(std::move(*desktops));
    if (readAgain_) {
        readAgain_ = false;
        refresh();
    }
}

void KWinDesktops::setDesktops(std::vector<KWinDesktop> desktops) {
    valid_ = true;
    if (desktops == desktops_) return;
    bool wasCurrent = current().has_value();
    desktops_ = std::move(desktops);
    if (onDesktopsChanged) onDesktopsChanged();
    // The current id may have been announced before its desktop was listed.
    if (wasCurrent != current().has_value() && onCurrentChanged) onCurrentChanged();
}

void KWinDesktops::setCurrent(std::string id) {
    if (id == current_) return;
    current_ = std::move(id);
    if (onCurrentChanged) onCurrentChanged();
}

}  // namespace platform::kwin
