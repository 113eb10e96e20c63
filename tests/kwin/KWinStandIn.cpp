// SPDX-License-Identifier: GPL-3.0-or-later
#include "KWinStandIn.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QUuid>
#include <cstdlib>

namespace kwintest {

namespace {

using platform::kwin::KWinDesktops;

struct Entry {
    uint position = 0;
    QString id;
    QString name;
};

// The field order is the wire layout, an unsigned integer followed by two strings, D-Bus signature
// (uss). The reading operator below must take them in the same order.
QDBusArgument& operator<<(QDBusArgument& a, const Entry& e) {
    a.beginStructure();
    a << e.position << e.id << e.name;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Entry& e) {
    a.beginStructure();
    a >> e.position >> e.id >> e.name;
    a.endStructure();
    return a;
}

}  // namespace
}  // namespace kwintest

// The macro has to stand at global scope, which is why the namespace is closed before it and
// opened again after.
Q_DECLARE_METATYPE(kwintest::Entry)

namespace kwintest {

namespace {

// The list is registered as well as its element, because the `desktops` property travels as an
// array of these structures.
void registerTypes() {
    static bool done = false;
    if (done) return;
    qDBusRegisterMetaType<Entry>();
    qDBusRegisterMetaType<QList<Entry>>();
    done = true;
}

Entry entryOf(const platform::kwin::KWinDesktop& d) {
    return {d.position, QString::fromStdString(d.id), QString::fromStdString(d.name)};
}

QDBusMessage call(const char* interface, const char* member, const QVariantList& arguments) {
    auto m = QDBusMessage::createMethodCall(KWinDesktops::kService, KWinDesktops::kPath, interface, member);
    m.setArguments(arguments);
    return QDBusConnection::sessionBus().call(m, QDBus::BlockWithGui, 3000);
}

// The value comes back still wrapped in a QDBusVariant, which the callers unwrap. A reply without
// arguments gives an invalid QVariant.
QVariant property(const char* name) {
    auto reply = call("org.freedesktop.DBus.Properties", "Get", {QString(KWinDesktops::kInterface), QString(name)});
    if (reply.arguments().isEmpty()) return {};
    return reply.arguments().first();
}

}  // namespace

bool realKWin() { return std::getenv("ZONELET_KWIN_DESKTOP") != nullptr; }

StandIn::StandIn() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "kwin-stand-in")) {
    registerTypes();
    for (auto name : {"Mail", "Code", "Web", "Chat"})
        desktops.push_back({0, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), name});
    // Every entry was pushed with position 0; this gives them 0 to 3.
    renumber();
    current = desktops.front().id;
    // The object goes up before the service name, so a client that sees the name appear finds
    // something to answer it.
    bus_.registerVirtualObject(KWinDesktops::kPath, this);
    bus_.registerService(KWinDesktops::kService);
}

StandIn::~StandIn() {
    bus_.unregisterService(KWinDesktops::kService);
    bus_.unregisterObject(KWinDesktops::kPath);
    // Drops the named connection, so that the next StandIn opens a new one instead of getting this
    // one back.
    QDBusConnection::disconnectFromBus("kwin-stand-in");
}

QString StandIn::introspect(const QString&) const {
    return "<interface name=\"org.kde.KWin.VirtualDesktopManager\"/>";
}

// Positions mirror the vector's order, so this must follow each insert or erase and come before an
// entry is sent out.
void StandIn::renumber() {
    for (std::size_t i = 0; i < desktops.size(); ++i) desktops[i].position = static_cast<std::uint32_t>(i);
}

QVariant StandIn::listValue() const {
    QList<Entry> list;
    for (auto& d : desktops) list.push_back(entryOf(d));
    return QVariant::fromValue(list);
}

void StandIn::emitSignal(const char* name, const QVariantList& arguments) {
    auto s = QDBusMessage::createSignal(KWinDesktops::kPath, KWinDesktops::kInterface, name);
    s.setArguments(arguments);
    bus_.send(s);
}

// Returns true once a reply has been sent; false leaves the message unhandled.
bool StandIn::handleMessage(const QDBusMessage& m, const QDBusConnection& connection) {
    auto args = m.arguments();
    auto reply = [&](const QVariantList& out) {
        auto r = m.createReply(out);
        QDBusConnection(connection).send(r);
        return true;
    };
    auto find = [&](const QString& id) {
        return std::find_if(desktops.begin(), desktops.end(), [&](auto& d) { return d.id == id.toStdString(); });
    };
    if (m.interface() == "org.freedesktop.DBus.Properties" && m.member() == "Get" && args.size() == 2) {
        auto name = args[1].toString();
        if (name == "desktops") {
            // Good for one answer: it is cleared before replying, so the following Get sees the
            // real list again.
            if (brokenList) {
                auto answer = *brokenList;
                brokenList.reset();
                return reply({QVariant::fromValue(QDBusVariant(answer))});
            }
            return reply({QVariant::fromValue(QDBusVariant(listValue()))});
        }
        if (name == "current") return reply({QVariant::fromValue(QDBusVariant(QString::fromStdString(current)))});
        if (name == "count") return reply({QVariant::fromValue(QDBusVariant(uint(desktops.size())))});
        return false;
    }
    if (m.interface() == "org.freedesktop.DBus.Properties" && m.member() == "Set" && args.size() == 3 &&
        args[1].toString() == "current") {
        auto id = qvariant_cast<QDBusVariant>(args[2]).variant().toString();
        // An unknown id or the one already current changes nothing and sends no signal, yet the
        // caller still gets an ordinary empty reply.
        if (find(id) != desktops.end() && id.toStdString() != current) {
            current = id.toStdString();
            emitSignal("currentChanged", {id});
        }
        return reply({});
    }
    if (m.interface() != KWinDesktops::kInterface) return false;
    if (m.member() == "setDesktopName" && args.size() == 2) {
        // Counted before the lookup, so a rename of an unknown id counts too.
        ++renameCalls;
        auto it = find(args[0].toString());
        if (it != desktops.end()) {
            it->name = args[1].toString().toStdString();
            emitSignal("desktopDataChanged", {args[0], QVariant::fromValue(entryOf(*it))});
        }
        return reply({});
    }
    if (m.member() == "removeDesktop" && args.size() == 1) {
        auto it = find(args[0].toString());
        if (it != desktops.end() && desktops.size() > 1) {
            // KWin keeps the current position when a desktop before it goes.
            auto currentAt = find(QString::fromStdString(current)) - desktops.begin();
            // Both indexes are taken before the erase, which invalidates the iterators.
            auto at = it - desktops.begin();
            desktops.erase(it);
            renumber();
            // With four desktops and the current one at 2, removing 0 keeps position 2, now held
            // by the desktop that was at 3. Removing 3 while it is current gives min(3, 2) = 2,
            // the new last one. Removing a desktop after the current one leaves the current id
            // alone.
            if (at <= currentAt) {
                auto keep = std::min<std::ptrdiff_t>(currentAt, static_cast<std::ptrdiff_t>(desktops.size()) - 1);
                current = desktops[static_cast<std::size_t>(keep)].id;
            }
            emitSignal("desktopRemoved", {args[0]});
            emitSignal("countChanged", {uint(desktops.size())});
            if (at <= currentAt) emitSignal("currentChanged", {QString::fromStdString(current)});
        }
        return reply({});
    }
    if (m.member() == "createDesktop" && args.size() == 2) {
        // A position past the end appends: 9 with four desktops becomes 4.
        auto position = std::min<std::size_t>(args[0].toUInt(), desktops.size());
        platform::kwin::KWinDesktop d{0, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(),
                                      args[1].toString().toStdString()};
        desktops.insert(desktops.begin() + static_cast<std::ptrdiff_t>(position), d);
        renumber();
        // Sent from the vector and not from `d`, whose position is still 0 because only the stored
        // copy was renumbered.
        emitSignal("desktopCreated", {QString::fromStdString(d.id), QVariant::fromValue(entryOf(desktops[position]))});
        emitSignal("countChanged", {uint(desktops.size())});
        return reply({});
    }
    return false;
}

// A list that can't be decoded comes back empty.
std::vector<platform::kwin::KWinDesktop> Outside::list() {
    return platform::kwin::desktopsFrom(property("desktops")).value_or(std::vector<platform::kwin::KWinDesktop>{});
}

std::string Outside::current() {
    return qvariant_cast<QDBusVariant>(property("current")).variant().toString().toStdString();
}

void Outside::setCurrent(const std::string& id) {
    call("org.freedesktop.DBus.Properties", "Set",
         {QString(KWinDesktops::kInterface), QString("current"),
          QVariant::fromValue(QDBusVariant(QString::fromStdString(id)))});
}

void Outside::rename(const std::string& id, const std::string& name) {
    call(KWinDesktops::kInterface, "setDesktopName", {QString::fromStdString(id), QString::fromStdString(name)});
}

void Outside::remove(const std::string& id) { call(KWinDesktops::kInterface, "removeDesktop", {QString::fromStdString(id)}); }

void Outside::create(unsigned position, const std::string& name) {
    call(KWinDesktops::kInterface, "createDesktop", {position, QString::fromStdString(name)});
}

// Works against whatever the service holds now, reading the list again after each change. Surplus
// desktops go from the back, so the front ones keep their ids; with three left, the missing one is
// created at position 3 as "Chat". Only names that differ are then set, which spares needless
// renames and their signals.
void Outside::reset() {
    const std::vector<std::string> names{"Mail", "Code", "Web", "Chat"};
    auto now = list();
    while (now.size() > names.size()) {
        remove(now.back().id);
        now = list();
    }
    while (now.size() < names.size()) {
        create(static_cast<unsigned>(now.size()), names[now.size()]);
        now = list();
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        if (now[i].name != names[i]) rename(now[i].id, names[i]);
    setCurrent(list().front().id);
}

}  // namespace kwintest
