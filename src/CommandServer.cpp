// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandServer.h"

#include <QString>
#include <algorithm>

#include "AppContext.h"
#include "AppDelegate.h"
#include "MenuBarController.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "SpaceManager.h"
#include "platform/Application.h"
#include "platform/Events.h"
#include "platform/MainQueue.h"
#include "platform/StatusBar.h"

namespace zonelet {

namespace {

using nlohmann::json;
using control::Answer;
using Verb = InstanceCommand::Verb;

// The null result is not sent; encode writes either the result or the error, depending on ok.
Answer failed(std::string reason) { return Answer{false, nullptr, std::move(reason)}; }

// The displays of the ordinary desktops, in registry order.
std::vector<std::string> displaysInOrder(const std::vector<SpaceInfo>& desktops) {
    // The order of first appearance is what desktopJSON numbers displays by, so sorting here would
    // renumber them.
    std::vector<std::string> out;
    for (auto& s : desktops)
        if (std::find(out.begin(), out.end(), s.displayUUID) == out.end()) out.push_back(s.displayUUID);
    return out;
}

// The desktop a command names: by number, by step from the current one (on its display, no
// wrapping), by name (exactly, else the one name equal but for case), or else the current one.
std::variant<SpaceInfo, std::string> resolve(const InstanceCommand& c, bool byName) {
    auto& manager = SpaceManager::shared();
    auto desktops = manager.ordinarySpaces();
    if (desktops.empty()) return std::string("there are no desktops");
    auto count = std::to_string(desktops.size());
    if (c.number) {
        // Only the upper end is tested here. The subtraction below relies on a number of at least
        // 1, as desktops count from 1.
        if (*c.number > static_cast<long>(desktops.size()))
            return "no desktop " + std::to_string(*c.number) + " (there " + (desktops.size() == 1 ? "is 1" : "are " + count) + ")";
        return desktops[static_cast<std::size_t>(*c.number - 1)];
    }
    // May find nothing, for example while a full-screen window's Space is active. That matters
    // only to the step and current cases; a number or a name still works then.
    auto current = std::find_if(desktops.begin(), desktops.end(),
                                [&](auto& s) { return s.spaceID == manager.activeSpaceID(); });
    // Rename passes byName as false because its name is the new one; looking that up would search
    // for a desktop that does not have it yet.
    if (c.step || !byName) {
        if (current == desktops.end()) return std::string("no desktop is current");
        if (!c.step) return *current;
        std::vector<SpaceInfo> row;
        for (auto& s : desktops)
            if (s.displayUUID == current->displayUUID) row.push_back(s);
        auto at = std::find(row.begin(), row.end(), *current) - row.begin();
        // Clamped at both ends of the row. With three desktops on the display and the last one
        // current, at is 2 and next gives min(3, 2) = 2, so the current desktop is the target
        // again.
        auto to = *c.step == InstanceCommand::Step::next ? std::min<std::ptrdiff_t>(at + 1, std::ssize(row) - 1)
                                                         : std::max<std::ptrdiff_t>(at - 1, 0);
        return row[static_cast<std::size_t>(to)];
    }
    // Two lists, so that an exact match beats those differing in case: with "Mail" and "mail"
    // present, "mail" finds one desktop, while "MAIL" finds two and is refused as ambiguous.
    std::vector<SpaceInfo> exact, folded;
    const QString wanted = QString::fromStdString(c.name);
    for (auto& s : desktops) {
        auto name = manager.displayName(s);
        if (name == c.name) exact.push_back(s);
        else if (QString::fromStdString(name).compare(wanted, Qt::CaseInsensitive) == 0) folded.push_back(s);
    }
    auto& found = exact.empty() ? folded : exact;
    if (found.size() == 1) return found.front();
    if (found.empty()) return "no desktop is named \"" + c.name + "\"";
    return std::to_string(found.size()) + " desktops are named \"" + c.name + "\"; give its number";
}

// Position in the ordinary desktops plus 1, the same numbering that listJSON and resolve use, so
// an answer's number can be given back to a later command.
int numberOf(const SpaceInfo& space) {
    auto desktops = SpaceManager::shared().ordinarySpaces();
    return static_cast<int>(std::find(desktops.begin(), desktops.end(), space) - desktops.begin()) + 1;
}

}  // namespace

CommandServer::CommandServer(std::weak_ptr<AppDelegate> delegate) : delegate_(std::move(delegate)) {
    // All three notifications lead to publishCurrent, which drops those that leave the current
    // desktop's JSON unchanged, so observing too much costs no extra lines.
    auto& center = *services().notificationCenter;
    for (auto name : {SpaceManager::activeChanged, SpaceManager::didChange, PreferencesStore::didChange})
        observations_.push_back(center.addObserver(std::string(name), [this] { publishCurrent(); }));
}

CommandServer::~CommandServer() {
    // The callbacks hold a plain this, so they go first, before the followers are closed and the
    // members are destroyed.
    observations_.clear();
    for (auto& follower : followers_) follower->close();
}

// The caller supplies the number, as it usually has the index at hand; the display's number is
// worked out here, from 1 in order of first appearance. These keys are what scripts and
// CommandClient read, so renaming one breaks them.
json CommandServer::desktopJSON(const SpaceInfo& space, int number) {
    auto& manager = SpaceManager::shared();
    auto desktops = manager.ordinarySpaces();
    auto displays = displaysInOrder(desktops);
    auto display = std::find(displays.begin(), displays.end(), space.displayUUID) - displays.begin() + 1;
    return json{
        {"number", number},
        {"name", manager.displayName(space)},
        {"color", MenuBarController::dotColor(space).name(QColor::HexRgb).toStdString()},
        {"current", space.spaceID == manager.activeSpaceID()},
        {"display", display},
        {"displayName", MenuBarController::displayTitle(space.displayUUID, static_cast<int>(display))},
        {"uuid", space.uuid},
    };
}

json CommandServer::currentJSON() {
    auto& manager = SpaceManager::shared();
    auto desktops = manager.ordinarySpaces();
    for (std::size_t i = 0; i < desktops.size(); ++i)
        if (desktops[i].spaceID == manager.activeSpaceID()) return desktopJSON(desktops[i], static_cast<int>(i) + 1);
    // Something other than a desktop is in front (a full-screen window's Space).
    return json{{"number", nullptr}, {"name", ""},          {"color", nullptr}, {"current", true},
                {"display", nullptr}, {"displayName", nullptr}, {"uuid", nullptr}};
}

json CommandServer::listJSON() {
    auto desktops = SpaceManager::shared().ordinarySpaces();
    json list = json::array();
    for (std::size_t i = 0; i < desktops.size(); ++i) list.push_back(desktopJSON(desktops[i], static_cast<int>(i) + 1));
    return json{{"desktops", std::move(list)}};
}

void CommandServer::refuse(const control::Refusal& refusal, platform::InstanceChannel& channel) {
    // One line per kind: a misbehaving client cannot fill the log.
    if (logged_.insert(refusal.fault).second)
        logLine("refused a command request that is " + std::string(control::faultName(refusal.fault)) + " (" +
                refusal.reason + "); further ones are not logged");
    channel.send(control::errorAnswer(refusal.reason));
    channel.close();
}

// Each path sends one answer, and the channel is closed after it unless perform asked to keep it.
// Text that is no valid request goes through refuse and its log; a well-formed request with a
// wrong command is answered without logging.
void CommandServer::receive(std::string_view line, bool tooLarge,
                            const std::shared_ptr<platform::InstanceChannel>& channel) {
    if (tooLarge) {
        refuse({control::Fault::tooLarge, "request: too large (more than " + std::to_string(control::maxRequestBytes) +
                                              " bytes)"},
               *channel);
        return;
    }
    auto parsed = control::parseRequest(line);
    if (auto* refusal = std::get_if<control::Refusal>(&parsed)) {
        refuse(*refusal, *channel);
        return;
    }
    auto& request = std::get<control::Request>(parsed);
    // Puts the command back in front of its arguments, the form the command line has, so that
    // client and server share one parser. The check is repeated here because a connection need not
    // come from CommandClient.
    std::vector<std::string> words{request.command};
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    auto command = InstanceCommand::parse(words);
    if (auto* error = std::get_if<std::string>(&command)) {
        channel->send(control::errorAnswer(*error));
        channel->close();
        return;
    }
    bool keepOpen = false;
    auto answer = perform(std::get<InstanceCommand>(command), channel, keepOpen);
    channel->send(control::encode(answer));
    // An error closes the connection even if keepOpen was set, so a failed command does not leave
    // its client waiting.
    if (!keepOpen || !answer.ok) channel->close();
}

Answer CommandServer::perform(const InstanceCommand& c, const std::shared_ptr<platform::InstanceChannel>& channel,
                              bool& keepOpen) {
    auto& manager = SpaceManager::shared();
    // Locked once for the whole call, so the delegate cannot go away between the null check and
    // its use. It may be null, which matters only to labels and menu.
    auto delegate = delegate_.lock();
    switch (c.verb) {
        case Verb::list:
            // The registry is read again before answering, so the list does not depend on a
            // notification having arrived; current, switch and rename do the same.
            manager.reload();
            return {true, listJSON(), {}};
        case Verb::current: {
            manager.reload();
            if (!c.follow) return {true, currentJSON(), {}};
            // Closed connections are dropped before counting, so that only open ones use up the
            // limit. The check comes before the push: with 64 open followers the next one is
            // refused.
            std::erase_if(followers_, [](auto& f) { return !f->isOpen(); });
            if (followers_.size() >= maxFollowers)
                return failed("already " + std::to_string(maxFollowers) + " commands follow the current desktop");
            auto now = currentJSON();
            // Remembered so that the next publishCurrent does not repeat the line this follower is
            // about to get as its answer.
            lastCurrent_ = now.dump();
            followers_.push_back(channel);
            // Without this, receive would close the channel that was just stored as a follower.
            keepOpen = true;
            return {true, std::move(now), {}};
        }
        case Verb::switchTo:
        case Verb::rename: {
            manager.reload();
            // A rename's name is the new one; its desktop is the number's or the current one.
            auto target = resolve(c, c.verb == Verb::switchTo);
            if (auto* error = std::get_if<std::string>(&target)) return failed(*error);
            auto& space = std::get<SpaceInfo>(target);
            if (c.verb == Verb::switchTo) manager.switchTo(space);
            else manager.setName(c.name, space);
            // Built after the change, so that name and current state are those the manager reports
            // then.
            return {true, desktopJSON(space, numberOf(space)), {}};
        }
        case Verb::labels:
            if (!delegate || !delegate->hot) return failed("the instance is still starting");
            // Whatever the hot corner does on this desktop (the labels, or an overview).
            delegate->hot->onApproach();
            return {true, nullptr, {}};
        case Verb::menu: {
            if (!delegate || !delegate->menuBar) return failed("the instance is still starting");
            auto* events = services().events;
            // A missing service and a menu that does not open give the same refusal; the null
            // checks come first because both pointers are used in the call.
            auto* bar = services().statusBar;
            if (!events || !bar || !bar->popUpMenu(delegate->menuBar->statusItem(), events->mouseLocation()))
                return failed("the menu cannot be opened here");
            return {true, nullptr, {}};
        }
        case Verb::preferences: {
            logLine("another start asked for the preferences window");
            auto& preferences = PreferencesWindowController::shared();
            // Chosen before the window is shown; without a tab the earlier selection stays.
            if (c.tab) preferences.selectedTabIndex = *c.tab;
            preferences.showWindow();
            if (auto* application = services().application) application->activateIgnoringOtherApps();
            return {true, nullptr, {}};
        }
        case Verb::quit:
            // The answer goes first; the connection stays until the instance has gone, so that
            // the command returns once it has.
            keepOpen = true;
            // Queued, not called: perform has to return first for receive to send the answer.
            services().mainQueue->async([] { services().application->terminate(0); });
            return {true, nullptr, {}};
    }
    return failed("unknown command");
}

void CommandServer::publishCurrent() {
    if (followers_.empty()) return;
    // Closed followers leave here as well as when a new one joins, so their channels are not held
    // until the next follow command.
    std::erase_if(followers_, [](auto& f) { return !f->isOpen(); });
    auto now = currentJSON();
    // The whole JSON is compared, so a new name or colour for the current desktop is published
    // like a switch. The object's keys are kept sorted, which makes equal contents give equal
    // text.
    auto text = now.dump();
    // A registry change that leaves the current desktop as it was prints nothing.
    if (text == lastCurrent_) return;
    lastCurrent_ = text;
    // Encoded once, as every follower gets the same line.
    auto line = control::encode(Answer{true, std::move(now), {}});
    for (auto& follower : followers_) follower->send(line);
}

}  // namespace zonelet
