#pragma once
// The single preferences window: built once, its whole content rebuilt every time it is shown or
// the theme changes, and dressed by the current theme: the standard tab view for "Stock", else
// the themed layout with its own tab buttons (pills, a sidebar or underlined tabs), the theme's
// background, content cards and, where the theme asks, monospaced type. Each tab is built by
// its own file in preferences/.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Theme.h"
#include "platform/NotificationCenter.h"
#include "preferences/PreferencesTab.h"
// The views the window is made of, for the callers that look into it.
#include "widgets/GradientView.h"
#include "widgets/LayerView.h"
#include "widgets/PillTabButton.h"
#include "widgets/VisualEffectView.h"

namespace platform {
class Window;
}

namespace zonelet {

// One tab: its identifier, its label and its view (owned by whoever shows it).
struct TabItem {
    std::string identifier;
    std::string label;
    QPointer<QWidget> view;
};

class PreferencesWindowController : public QObject {
    Q_OBJECT
public:
    static PreferencesWindowController& shared();

    PreferencesWindowController();
    ~PreferencesWindowController() override;

    // Reloads the registry, rebuilds the content and brings the window forward.
    void showWindow();
    void close();
    bool isOpen() const;
    // The whole content for the current theme.
    QWidget* buildContent();
    // The tabs in the order of preferencesTabs, each built by its own file.
    std::vector<TabItem> tabItems();

    void applyWindowChrome(const AppTheme& theme);
    QWidget* buildThemedContent(const AppTheme& theme, std::vector<TabItem> items);
    void selectThemedTab(int index, const AppTheme& theme);
    void themedTabClicked(PillTabButton* button);
    void restyleTabButtons(const AppTheme& theme);
    QWidget* makeBackgroundView(const AppTheme& theme);
    QWidget* wrapInCard(QWidget* view, const AppTheme& theme);
    static void applyThemeTypography(QWidget* view, const AppTheme& theme);
    static QFont::Weight weight(const QFont& font);

    platform::Window* window() const { return window_.get(); }
    // The content the window shows (the last buildContent() put there), laid out.
    QWidget* contentView() const;
    // The whole window as it looks: frame, title bar and content.
    QImage windowPicture() const;
    static constexpr double titleBarHeight = 28;

    // What the theme last asked of the window (the window, when there is one, carries the
    // same): content under the title bar, the title bar's look, background and appearance.
    struct WindowChrome {
        bool fullSizeContentView = false;
        bool titlebarTransparent = false;
        bool titleVisible = true;
        QColor background;
        std::optional<bool> appearanceIsDark;  // none: follow the system
    };
    const WindowChrome& chrome() const { return chrome_; }
    // Whether the content is drawn dark: the theme's appearance, else the system's.
    bool isDark() const;

    // The theme pop-up changed the theme: the window is built again in it, on the Theme tab.
    void themeChanged();

    static constexpr double contentWidth = 600;
    static constexpr double contentHeight = 520;
    static constexpr double themedRootHeight = 548;

    // The tab shown, as its tabIndex().
    int selectedTabIndex = 0;
    // A build for a picture of one tab: only the tab at selectedTabIndex gets its controls, the
    // others an empty view (their titles still show). The pictures look the same; the window
    // itself always builds every tab.
    bool buildsSelectedTabOnly = false;
    std::vector<TabItem> themedTabItems;
    QPointer<QWidget> themedContentBox;
    std::vector<QPointer<PillTabButton>> tabButtons;
    // The Diagnostics tab's status line of the latest build.
    QPointer<QLabel> diagnosticsStatusLabel;

    // Puts a built content into the window at the size the theme asks for and lays it out.
    void setContent(QWidget* content);
    // The system switched between light and dark: a theme that follows the system is drawn
    // again in the new appearance, on the tab that was shown.
    void appearanceChanged();

private:

    // Keeps a replaced content alive until the main queue's next turn, so that a control of it
    // may finish the signal that replaced it.
    void retire(QWidget* content);

    std::shared_ptr<platform::Window> window_;
    void mirrorChrome();
    WindowChrome chrome_;
    // Holds the themed build's tab views that are not on screen.
    QPointer<QWidget> stash_;
    std::vector<std::unique_ptr<QWidget>> retired_;
    platform::Observation appearanceObservation_;
};

}  // namespace zonelet
