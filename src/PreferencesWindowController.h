#pragma once
// The single preferences window: built once, its whole content rebuilt every time it is shown or
// the theme changes, and dressed by the current theme: the standard tab view for "Stock", else
// the themed layout with its own tab buttons (pills, a sidebar or underlined tabs), the theme's
// background, content cards and, where the theme asks, monospaced type.

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Theme.h"
#include "platform/NotificationCenter.h"

class QComboBox;
class QCheckBox;

namespace platform {
class Window;
}

namespace zonelet {

class Slider;
class ColorWell;

// One tab: its identifier, its label and its view (owned by whoever shows it).
struct TabItem {
    std::string identifier;
    std::string label;
    QPointer<QWidget> view;
};

// A borderless tab button of the themed layout: 20 points wider than its title needs, 26 high.
class PillTabButton : public QPushButton {
    Q_OBJECT
public:
    explicit PillTabButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The width the title alone needs (a standard button's intrinsic width).
    int standardWidth() const;
    // Where the underline bar is drawn: 1 point above the bottom edge, 10 points in from each
    // end of the intrinsic width.
    QRectF underlineRect() const;

    int tag = 0;
    // Drawn by restyling: fill of the highlight, its corner radius, and the underline bar.
    QColor highlight;
    double cornerRadius = 0;
    std::optional<QColor> underline;
    QColor titleColor;
    Qt::Alignment titleAlignment = Qt::AlignCenter;
    int titleIndent = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Fills its bounds with a vertical gradient, first colour at the top; without one it draws
// nothing.
class GradientView : public QWidget {
    Q_OBJECT
public:
    explicit GradientView(std::optional<QLinearGradient> gradient, QWidget* parent = nullptr);
    std::optional<QLinearGradient> gradient;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Stands in for a translucent material behind the window: paints the material's tint of the
// current appearance, a soft wash over what would show through.
class VisualEffectView : public QWidget {
    Q_OBJECT
public:
    explicit VisualEffectView(int material, QWidget* parent = nullptr);
    int material;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A plain view that paints a background, a corner radius and a 1-point border: a card, the
// solid background and the sidebar separator.
class LayerView : public QWidget {
    Q_OBJECT
public:
    explicit LayerView(QWidget* parent = nullptr);
    std::optional<QColor> background;
    std::optional<QColor> border;
    double cornerRadius = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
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
    // The six tabs in their fixed order: sign, colors, menubar, theme, diagnostics, about.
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

    // Tabs.
    TabItem makeSignTab();
    TabItem makeColorsTab();
    TabItem makeMenuBarTab();
    TabItem makeThemeTab();
    TabItem makeDiagnosticsTab();
    TabItem makeAboutTab();
    QWidget* startAtLoginRow();

    // Actions of the tabs' controls.
    void signTextSizeChanged(Slider* slider);
    void signSwipeAlphaChanged(Slider* slider);
    void showSignSwipeToggled(QAbstractButton* checkbox);
    void showSignSelectToggled(QAbstractButton* checkbox);
    void heatMapToggled(QAbstractButton* checkbox);
    void showSpaceNameToggled(QAbstractButton* checkbox);
    void instantSwitchToggled(QAbstractButton* checkbox);
    // Writes or removes the autostart entry; a failure shows in `problem` and the checkbox
    // goes back to what the entry says.
    void startAtLoginToggled(QAbstractButton* checkbox, QLabel* problem);
    void heatPaletteSelected(QComboBox* popUp);
    void colorModeChanged(QComboBox* popUp);
    void paletteSelected(QComboBox* popUp);
    void widthModeChanged(QComboBox* popUp);
    void themeSelected(QComboBox* popUp);
    void spaceColorChanged(ColorWell* well);
    // The Diagnostics tab's buttons (the gathering itself is DiagnosticLog's).
    void copyDiagnosticLog(QAbstractButton* button);
    void copyLogCommand();
    void openWebsite();

    // The product website: a setting, with these defaults.
    static constexpr std::string_view websiteHostKey = "WebsiteHost";
    static constexpr std::string_view websiteAddressKey = "WebsiteAddress";
    static constexpr std::string_view defaultWebsiteHost = "zonelet.example";
    static constexpr std::string_view defaultWebsiteAddress = "https://zonelet.example/";
    static std::string websiteHost();
    static std::string websiteAddress();

    static constexpr double contentWidth = 600;
    static constexpr double contentHeight = 520;
    static constexpr double themedRootHeight = 548;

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
