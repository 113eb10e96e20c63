#pragma once
// The X11 desktop's small services: screens from Qt (logical pixels, y up, primary at the
// origin) with changes announced; Accessibility, always trusted (X11 asks no permission for
// input monitoring); the appearance from the desktop's palette, following its changes; the
// workspace with its own centre and web addresses opened by the desktop; the application
// object on Qt's.

#include <QObject>
#include <functional>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Appearance.h"
#include "platform/NotificationCenter.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"

class QScreen;

namespace platform::x11 {

class X11Screens : public QObject, public Screens {
public:
    // `center` hears the screen-parameters notification after any screen change.
    explicit X11Screens(NotificationCenter& center);
    std::vector<Rect> screenFrames() const override;
    std::optional<Rect> mainScreenFrame() const override;

private:
    void watch(QScreen* screen);
    // Counts, then announces, a change Qt reported.
    void changed();
    NotificationCenter& center_;
    std::uint64_t changes_ = 0;
};

class X11Accessibility : public Accessibility {
public:
    bool isProcessTrusted() const override { return true; }
    bool isProcessTrustedWithOptions(bool) override { return true; }
};

class X11Appearance : public QObject, public Appearance {
public:
    // `distributed` hears the theme notification when the desktop switches between dark and light.
    explicit X11Appearance(NotificationCenter& distributed);
    bool isDark() const override { return dark_; }
    QColor systemColor(SystemColor color, bool dark) const override { return standardSystemColor(color, dark); }
    // A palette's appearance: dark when its window colour is.
    static bool isDarkPalette(const QPalette& palette);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NotificationCenter& distributed_;
    bool dark_ = false;
};

class X11Workspace : public Workspace {
public:
    NotificationCenter& notificationCenter() override { return center_; }
    bool openURL(const std::string& url) override;

private:
    NotificationCenter center_;
};

class X11Application : public Application {
public:
    void setActivationPolicy(ActivationPolicy p) override { policy_ = p; }
    ActivationPolicy activationPolicy() const override { return policy_; }
    void activateIgnoringOtherApps() override;
    bool isActive() const override;
    void terminate(int status) override;
    bool isTerminated() const override { return terminated_; }

private:
    ActivationPolicy policy_ = ActivationPolicy::regular;
    bool terminated_ = false;
};

}  // namespace platform::x11
