// SPDX-License-Identifier: GPL-3.0-or-later
// The About tab: the version and build date from the bundle, and the product website.

#include <QPushButton>
#include <optional>

#include "AppContext.h"
#include "PreferencesStore.h"
#include "PreferencesWindowController.h"
#include "preferences/PreferencesTab.h"
#include "preferences/SettingControls.h"
#include "preferences/Settings.h"
#include "platform/Appearance.h"
#include "platform/BundleInfo.h"
#include "platform/Workspace.h"
#include "widgets/DS.h"
#include "widgets/SettingsForm.h"
#include "platform/Translation.h"

namespace zonelet {

namespace {

std::optional<std::string> bundleText(std::string_view key) {
    platform::Value value;
    if (AppContext::exists() && services().bundle) value = services().bundle->infoValue(key);
    auto* text = value.asString();
    return text ? std::optional(*text) : std::nullopt;
}

QColor linkColor(bool dark) {
    if (AppContext::exists() && services().appearance)
        return services().appearance->systemColor(platform::SystemColor::link, dark);
    return platform::standardSystemColor(platform::SystemColor::link, dark);
}

std::string websiteAddress() {
    // Only a web address is opened: anything else in the setting falls back to the default.
    auto address = PreferencesStore::shared().text(settings::websiteAddress);
    if (!address.starts_with("https://") && !address.starts_with("http://"))
        return std::string(settings::websiteAddress.textDefault);
    return address;
}

void openWebsite() {
    if (AppContext::exists() && services().workspace) services().workspace->openURL(websiteAddress());
}

}  // namespace

QWidget* buildAboutTab(PreferencesWindowController& window) {
    SettingsForm form;
    form.header("Zonelet");
    //: The version shown by a build that does not know its own
    auto* version = valueLabel(bundleText("CFBundleShortVersionString").value_or(platform::translated("Preferences", "development")));
    version->setObjectName("version");
    form.row(platform::translated("Preferences", "Version:"), version);
    //: The build date shown by a build that does not know its own
    auto* built = valueLabel(bundleText("ZoneletBuildDate").value_or(platform::translated("Preferences", "unbundled build")));
    built->setObjectName("buildDate");
    form.row(platform::translated("Preferences", "Built:"), built);
    auto* website = new QPushButton(QString::fromStdString(PreferencesStore::shared().text(settings::websiteHost)));
    website->setObjectName("website");
    website->setFlat(true);
    website->setCursor(Qt::PointingHandCursor);
    website->setFont(DS::systemFont(13));
    website->setStyleSheet(QString("QPushButton { border: none; padding: 0; color: %1; text-align: left; }")
                               .arg(linkColor(window.isDark()).name()));
    QObject::connect(website, &QPushButton::clicked, website, [] { openWebsite(); });
    form.row(platform::translated("Preferences", "Website:"), website);
    return form.buildTab();
}

}  // namespace zonelet
