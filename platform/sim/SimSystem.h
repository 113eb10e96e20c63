/*
 * Adapters that put platform interfaces on top of shared simulation state. The workspace works
 * through a notification center, the appearance through a center and the Desktop, and the others
 * through the Desktop alone. They hold these by reference and own none, so the Desktop and the
 * centers must outlive them. Trust prompts, opened URLs, activations and the exit status are
 * recorded for later inspection.
 */
#pragma once
// The simulated desktop's small services: screens, trust, the workspace, the application
// object and the appearance.

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Appearance.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "platform/sim/Desktop.h"

namespace sim {

class SimScreens : public platform::Screens {
public:
    explicit SimScreens(const Desktop& d) : desktop_(d) { countChangesWith(d.displayChanges()); }
    std::vector<platform::Rect> screenFrames() const override;
    std::optional<platform::Rect> mainScreenFrame() const override;
    std::vector<platform::DisplayScreen> displays() const override;

private:
    const Desktop& desktop_;  // reads only: a change of the displays is counted where it is made
};

class SimAccessibility : public platform::Accessibility {
public:
    explicit SimAccessibility(Desktop& d) : desktop_(d) {}
    bool isProcessTrusted() const override { return desktop_.trusted; }
    // Counts a prompt only when one is asked for while the process is untrusted. Prompting grants
    // nothing: the answer changes only when desktop_.trusted does.
    bool isProcessTrustedWithOptions(bool prompt) override {
        if (prompt && !desktop_.trusted) ++desktop_.trustPrompts;
        return desktop_.trusted;
    }

private:
    Desktop& desktop_;
};

class SimWorkspace : public platform::Workspace {
public:
    explicit SimWorkspace(platform::NotificationCenter& center) : center_(center) {}
    platform::NotificationCenter& notificationCenter() override { return center_; }
    // Reports success for whatever it is given and opens nothing; repeated URLs are listed again.
    bool openURL(const std::string& url) override {
        openedURLs.push_back(url);
        return true;
    }
    std::vector<std::string> openedURLs;

private:
    platform::NotificationCenter& center_;
};

class SimApplication : public platform::Application {
public:
    explicit SimApplication(Desktop& d) : desktop_(d) {}
    void setActivationPolicy(ActivationPolicy p) override { policy_ = p; }
    ActivationPolicy activationPolicy() const override { return policy_; }
    // Frontmost state lives in the Desktop, so isActive also reflects changes made there by
    // others. The counter rises even if the program was already frontmost.
    void activateIgnoringOtherApps() override {
        desktop_.programFrontmost = true;
        ++activations;
    }
    bool isActive() const override { return desktop_.programFrontmost; }
    // Returns to the caller instead of ending the process. The state is set before the hook runs,
    // so onTerminate already sees isTerminated() as true; a second call overwrites the status and
    // runs the hook again.
    void terminate(int status) override {
        terminated_ = true;
        exitStatus = status;
        if (onTerminate) onTerminate(status);
    }
    bool isTerminated() const override { return terminated_; }

    int activations = 0;
    int exitStatus = 0;
    std::function<void(int)> onTerminate;

private:
    Desktop& desktop_;
    ActivationPolicy policy_ = ActivationPolicy::regular;
    bool terminated_ = false;
};

class SimAppearance : public platform::Appearance {
public:
    SimAppearance(Desktop& d, platform::NotificationCenter& distributed)
        : desktop_(d), distributed_(distributed) {}
    bool isDark() const override { return desktop_.dark; }
    // The colour follows the dark argument, not the desktop's current setting.
    QColor systemColor(platform::SystemColor c, bool dark) const override {
        return platform::standardSystemColor(c, dark);
    }
    // Switches the system appearance and announces it, as the system does.
    void setDark(bool dark);

private:
    Desktop& desktop_;
    platform::NotificationCenter& distributed_;
};

}  // namespace sim
