#include "PreferencesWindowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <algorithm>

#include "AppContext.h"
#include "DesignSystem.h"
#include "DiagnosticLog.h"
#include "LoginItem.h"
#include "PreferencesStore.h"
#include "SpaceManager.h"
#include "platform/Appearance.h"
#include "platform/BundleInfo.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

namespace zonelet {

namespace {

using Kind = AppTheme::Background::Kind;
using Nav = AppTheme::Navigation;

QColor systemColor(platform::SystemColor c, bool dark) {
    if (AppContext::exists() && services().appearance) return services().appearance->systemColor(c, dark);
    return platform::standardSystemColor(c, dark);
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Places every child over the whole of its bounds.
class ContentBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent*) override {
        for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
    }
    void childEvent(QChildEvent* event) override {
        QWidget::childEvent(event);
        if (event->added())
            if (auto* w = qobject_cast<QWidget*>(event->child())) w->setGeometry(rect());
    }
};

// The root of the themed layout: places the background, the tab buttons, the separator and
// the content box as the navigation asks.
class ThemedRoot : public LayerView {
public:
    ThemedRoot(Nav navigation) : navigation_(navigation) {}
    QWidget* backgroundView = nullptr;
    QWidget* separator = nullptr;
    QWidget* contentBox = nullptr;
    std::vector<PillTabButton*> buttons;

    void place() {
        const int W = width(), H = height();
        if (backgroundView) backgroundView->setGeometry(rect());
        int stackBottom = 0;
        if (navigation_ == Nav::sidebar) {
            int y = 48;
            for (auto* b : buttons) {
                b->setGeometry(12, y, 128, 26);
                y += 26 + 2;
            }
            if (separator) separator->setGeometry(150, 0, 1, H);
            if (contentBox) contentBox->setGeometry(150 + 1 + 12, 40, W - 14 - 163, H - 14 - 40);
            return;
        }
        const int spacing = navigation_ == Nav::pills ? 4 : 10;
        int total = 0, height = 0;
        for (auto* b : buttons) {
            total += b->sizeHint().width();
            height = std::max(height, b->sizeHint().height());
        }
        if (!buttons.empty()) total += spacing * static_cast<int>(buttons.size() - 1);
        int x = (W - total) / 2;
        for (auto* b : buttons) {
            auto s = b->sizeHint();
            b->setGeometry(x, 38, s.width(), s.height());
            x += s.width() + spacing;
        }
        stackBottom = 38 + height;
        int top = stackBottom + 14;
        if (contentBox) contentBox->setGeometry(16, top, W - 32, H - 16 - top);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        LayerView::resizeEvent(e);
        place();
    }

private:
    Nav navigation_;
};

// A read-only, selectable field that cuts a text too long for it at the tail with an ellipsis
// while it is not being used; the whole text stays what is selected and copied.
class TruncatingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (hasFocus() || hasSelectedText()) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.setBrush(palette().color(QPalette::Base));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        QRect inner = rect().adjusted(7, 0, -7, 0);
        p.setPen(palette().color(QPalette::Text));
        p.setFont(font());
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, inner.width()));
    }
};

QCheckBox* checkbox(const std::string& title, bool on) {
    auto* box = new WrappingCheckBox(QString::fromStdString(title));
    box->setFont(DS::systemFont(13));
    box->setChecked(on);
    return box;
}

QComboBox* popUp(const std::vector<std::string>& titles) {
    auto* combo = new QComboBox;
    combo->setFont(DS::systemFont(13));
    for (auto& t : titles) combo->addItem(QString::fromStdString(t));
    return combo;
}

// A push button with the rounded bezel of the appearance.
QPushButton* pushButton(const std::string& title, bool dark) {
    auto* button = new QPushButton(QString::fromStdString(title));
    button->setFont(DS::systemFont(13));
    button->setAutoDefault(false);
    const char* face = dark ? "#5a5a5d" : "#ffffff";
    const char* pressed = dark ? "#6e6e72" : "#e6e6e6";
    const char* edge = dark ? "rgba(255,255,255,0.14)" : "rgba(0,0,0,0.18)";
    const char* text = dark ? "rgba(255,255,255,0.88)" : "rgba(0,0,0,0.85)";
    const char* disabled = dark ? "rgba(255,255,255,0.35)" : "rgba(0,0,0,0.3)";
    button->setStyleSheet(QString("QPushButton { background: %1; color: %4; border: 1px solid %3; border-radius: 6px;"
                                  " padding: 3px 14px; }"
                                  "QPushButton:pressed { background: %2; }"
                                  "QPushButton:disabled { color: %5; }")
                              .arg(face, pressed, edge, text, disabled));
    return button;
}

std::string storedText(std::string_view key, std::string_view fallback) {
    auto value = PreferencesStore::shared().object(key);
    auto* text = value.asString();
    return text ? *text : std::string(fallback);
}

void selectTitle(QComboBox* combo, const std::string& title) {
    combo->setCurrentIndex(combo->findText(QString::fromStdString(title), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QLabel* valueLabel(const std::string& text) {
    auto* label = DS::label(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// PillTabButton ---------------------------------------------------------------------------------

PillTabButton::PillTabButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFont(DS::systemFont(12.5));
}

int PillTabButton::standardWidth() const {
    QFontMetrics fm(font());
    // A standard push button's intrinsic width is its title plus its bezel's side margins.
    return fm.horizontalAdvance(text()) + 2 * 8;
}

QSize PillTabButton::sizeHint() const { return {standardWidth() + 20, 26}; }

QRectF PillTabButton::underlineRect() const { return {10, height() - 1.0 - 2.0, sizeHint().width() - 20.0, 2}; }

void PillTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (highlight.isValid() && highlight.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(highlight);
        p.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    }
    if (underline) {
        // The bar sits 1 point above the bottom edge, 10 points in from each end of the
        // button's intrinsic width.
        p.fillRect(underlineRect(), *underline);
    }
    p.setFont(font());
    p.setPen(titleColor.isValid() ? titleColor : palette().color(QPalette::ButtonText));
    QRect text = rect().adjusted(titleIndent, 0, 0, 0);
    p.drawText(text, static_cast<int>(titleAlignment | Qt::AlignVCenter), this->text());
}

// GradientView, VisualEffectView, LayerView -----------------------------------------------------

GradientView::GradientView(std::optional<QLinearGradient> g, QWidget* parent)
    : QWidget(parent), gradient(std::move(g)) {}

void GradientView::paintEvent(QPaintEvent*) {
    if (!gradient) return;
    QLinearGradient g = *gradient;
    g.setStart(0, 0);
    g.setFinalStop(0, height());
    QPainter(this).fillRect(rect(), g);
}

VisualEffectView::VisualEffectView(int m, QWidget* parent) : QWidget(parent), material(m) {}

void VisualEffectView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
    // The sidebar material: a cool, slightly translucent grey with a faint top-down sheen,
    // standing in for the blurred desktop behind the window.
    QColor base = dark ? QColor(40, 42, 48) : QColor(232, 234, 240);
    QLinearGradient sheen(0, 0, 0, height());
    sheen.setColorAt(0, dark ? base.lighter(115) : base.lighter(103));
    sheen.setColorAt(1, dark ? base : base.darker(103));
    p.fillRect(rect(), sheen);
}

LayerView::LayerView(QWidget* parent) : QWidget(parent) {}

void LayerView::paintEvent(QPaintEvent*) {
    if (!background && !border) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(rect());
    if (border) r.adjust(0.5, 0.5, -0.5, -0.5);
    p.setPen(border ? QPen(*border, 1) : Qt::NoPen);
    p.setBrush(background ? QBrush(*background) : Qt::NoBrush);
    if (cornerRadius > 0)
        p.drawRoundedRect(r, cornerRadius, cornerRadius);
    else
        p.drawRect(r);
}

// The controller --------------------------------------------------------------------------------

PreferencesWindowController& PreferencesWindowController::shared() {
    return AppContext::current().shared<PreferencesWindowController>();
}

PreferencesWindowController::PreferencesWindowController() {
    auto* host = AppContext::exists() ? services().windows : nullptr;
    window_ = std::make_shared<platform::Window>(host, platform::Rect{0, 0, contentWidth, contentHeight},
                                                 platform::stylemask::titled | platform::stylemask::closable);
    window_->setTitle("Zonelet Preferences");
    setContent(buildContent());
    if (AppContext::exists() && services().distributedCenter)
        appearanceObservation_ = services().distributedCenter->addObserver(
            std::string(platform::notifications::interfaceThemeChanged), [this] { appearanceChanged(); });
}

void PreferencesWindowController::appearanceChanged() {
    if (!window_ || PreferencesStore::shared().theme().isDark) return;
    // The standard tab view keeps its own selection; the rebuild opens the same tab.
    if (auto* content = contentView())
        if (auto* tabs = content->findChild<QTabWidget*>("tabView")) selectedTabIndex = tabs->currentIndex();
    retire(window_->contentView());
    setContent(buildContent());
}

PreferencesWindowController::~PreferencesWindowController() = default;

QWidget* PreferencesWindowController::contentView() const { return window_ ? window_->contentView() : nullptr; }

bool PreferencesWindowController::isOpen() const { return window_ && window_->isVisible(); }

bool PreferencesWindowController::isDark() const {
    if (chrome_.appearanceIsDark) return *chrome_.appearanceIsDark;
    return AppContext::exists() && services().appearance && services().appearance->isDark();
}

void PreferencesWindowController::setContent(QWidget* content) {
    if (!window_) {
        delete content;
        return;
    }
    // The window keeps its outer rectangle, centred on the main screen; its content covers the
    // title bar too when the content extends under it.
    platform::Rect screen{0, 0, 1440, 900};
    if (AppContext::exists() && services().screens)
        if (auto main = services().screens->mainScreenFrame()) screen = *main;
    double outerHeight = themedRootHeight;
    double top = std::round(screen.y + (screen.height + outerHeight) / 2);
    double left = std::round(screen.x + (screen.width - contentWidth) / 2);
    double height = chrome_.fullSizeContentView ? themedRootHeight : contentHeight;
    window_->setFrame({left, top - outerHeight, contentWidth, height});
    window_->setContentView(content);
    if (content) {
        // Laid out like a shown window's, without a window of Qt's own on screen.
        content->setAttribute(Qt::WA_DontShowOnScreen, true);
        content->show();
        QCoreApplication::sendPostedEvents();
    }
}

QImage PreferencesWindowController::windowPicture() const {
    auto* content = contentView();
    const int width = static_cast<int>(contentWidth), height = static_cast<int>(themedRootHeight);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!content) return image;
    QCoreApplication::sendPostedEvents();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, width, height), 10, 10);
    p.setClipPath(outline);
    bool dark = isDark();
    QColor background = chrome_.background;
    // A clear window shows the desktop through it; the picture shows the material's base.
    if (background.alpha() == 0) background = systemColor(platform::SystemColor::windowBackground, dark);
    p.fillRect(QRectF(0, 0, width, height), background);
    int contentTop = chrome_.fullSizeContentView ? 0 : static_cast<int>(titleBarHeight);
    if (!chrome_.fullSizeContentView) {
        QColor bar = dark ? QColor(56, 56, 58) : QColor(232, 232, 232);
        p.fillRect(QRectF(0, 0, width, titleBarHeight), bar);
        p.fillRect(QRectF(0, titleBarHeight - 1, width, 1), dark ? QColor(0, 0, 0, 120) : QColor(0, 0, 0, 30));
    }
    content->render(&p, QPoint(0, contentTop), QRegion(), QWidget::DrawChildren);
    if (chrome_.titleVisible && window_) {
        p.setPen(systemColor(platform::SystemColor::label, dark));
        p.setFont(DS::systemFont(13, QFont::DemiBold));
        p.drawText(QRectF(0, 0, width, titleBarHeight), Qt::AlignCenter, QString::fromStdString(window_->title()));
    }
    // The close, minimise and zoom buttons; only close is live (no resize, no minimise).
    const QColor lights[] = {QColor(255, 95, 87), dark ? QColor(80, 80, 82) : QColor(206, 206, 206),
                             dark ? QColor(80, 80, 82) : QColor(206, 206, 206)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
        p.setBrush(lights[i]);
        p.drawEllipse(QPointF(20 + i * 20, titleBarHeight / 2), 6, 6);
    }
    p.setClipping(false);
    p.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 10, 10);
    return image;
}

void PreferencesWindowController::retire(QWidget* content) {
    // The root itself goes with the window's next content; what it holds moves aside first.
    if (!content) return;
    auto grave = std::make_unique<QWidget>();
    grave->hide();
    for (auto* child : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setParent(grave.get());
    retired_.push_back(std::move(grave));
    if (AppContext::exists() && services().mainQueue)
        services().mainQueue->async([self = QPointer<PreferencesWindowController>(this)] {
            if (self) self->retired_.clear();
        });
}

void PreferencesWindowController::showWindow() {
    SpaceManager::shared().reload();
    if (window_) setContent(buildContent());
    if (window_) window_->orderFront();
}

void PreferencesWindowController::close() {
    if (window_) window_->orderOut();
}

namespace {
struct TabFactory {
    const char* identifier;
    const char* label;
    TabItem (PreferencesWindowController::*make)();
};
// In tab index order.
constexpr TabFactory kTabFactories[] = {
    {"sign", "Label", &PreferencesWindowController::makeSignTab},
    {"colors", "Colors", &PreferencesWindowController::makeColorsTab},
    {"menubar", "Menu Bar", &PreferencesWindowController::makeMenuBarTab},
    {"theme", "Theme", &PreferencesWindowController::makeThemeTab},
    {"diagnostics", "Diagnostics", &PreferencesWindowController::makeDiagnosticsTab},
    {"about", "About", &PreferencesWindowController::makeAboutTab},
};

TabItem namedTab(std::size_t index, QWidget* view) {
    return {kTabFactories[index].identifier, kTabFactories[index].label, view};
}
}  // namespace

std::vector<TabItem> PreferencesWindowController::tabItems() {
    const auto count = std::size(kTabFactories);
    const bool oneTab = buildsSelectedTabOnly && selectedTabIndex >= 0 &&
                        static_cast<std::size_t>(selectedTabIndex) < count;
    std::vector<TabItem> items;
    std::size_t i = 0;
    for (const auto& factory : kTabFactories) {
        if (oneTab && i != static_cast<std::size_t>(selectedTabIndex))
            items.push_back({factory.identifier, factory.label, new QWidget});
        else
            items.push_back((this->*factory.make)());
        ++i;
    }
    return items;
}

QWidget* PreferencesWindowController::buildContent() {
    auto theme = PreferencesStore::shared().theme();
    applyWindowChrome(theme);
    // The system colours the theme names, as the appearance the window is drawn in has them.
    theme = theme.resolved(isDark());
    auto items = tabItems();
    QWidget* root = nullptr;
    if (theme.name != "Stock") {
        root = buildThemedContent(theme, std::move(items));
    } else {
        auto* plain = new LayerView;
        plain->background = chrome_.background;
        plain->resize(static_cast<int>(contentWidth), static_cast<int>(contentHeight));
        auto* tabs = new QTabWidget(plain);
        tabs->setObjectName("tabView");
        tabs->setDocumentMode(false);
        for (auto& item : items) {
            item.view->setObjectName(QString::fromStdString(item.identifier));
            tabs->addTab(item.view, QString::fromStdString(item.label));
        }
        if (selectedTabIndex >= 0 && selectedTabIndex < static_cast<int>(items.size()))
            tabs->setCurrentIndex(selectedTabIndex);
        auto* layout = new QVBoxLayout(plain);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(tabs);
        root = plain;
    }
    root->setPalette(appearancePalette(isDark()));
    root->setAutoFillBackground(false);
    if (auto* tabs = root->findChild<QTabWidget*>("tabView")) {
        // The tab view draws its pane and tabs in the button colour, a mid grey in the dark that
        // notes cannot be read on: the pane takes a colour just off the window's, and the pages
        // keep the controls' own colours.
        QPalette pane = appearancePalette(isDark());
        if (isDark()) pane.setColor(QPalette::Button, QColor(56, 56, 58));
        tabs->setPalette(pane);
        for (int i = 0; i < tabs->count(); ++i) tabs->widget(i)->setPalette(appearancePalette(isDark()));
    }
    return root;
}

void PreferencesWindowController::applyWindowChrome(const AppTheme& theme) {
    chrome_.appearanceIsDark = theme.isDark;
    bool dark = isDark();
    QColor standardBackground = systemColor(platform::SystemColor::windowBackground, dark);
    if (theme.name == "Stock") {
        chrome_.fullSizeContentView = false;
        chrome_.titlebarTransparent = false;
        chrome_.titleVisible = true;
        chrome_.background = standardBackground;
        mirrorChrome();
        return;
    }
    chrome_.fullSizeContentView = true;
    chrome_.titlebarTransparent = true;
    chrome_.titleVisible = false;
    auto& bg = theme.background;
    switch (bg.kind) {
        case Kind::solid: chrome_.background = bg.colors.empty() ? standardBackground : bg.colors.front(); break;
        case Kind::gradient: chrome_.background = bg.colors.empty() ? standardBackground : bg.colors.front(); break;
        case Kind::vibrancy: chrome_.background = QColor(Qt::transparent); break;
        case Kind::standard: chrome_.background = standardBackground; break;
    }
    mirrorChrome();
}

void PreferencesWindowController::mirrorChrome() {
    if (!window_) return;
    window_->setAppearance(chrome_.appearanceIsDark);
    unsigned mask = window_->styleMask();
    if (chrome_.fullSizeContentView)
        mask |= platform::stylemask::fullSizeContentView;
    else
        mask &= ~platform::stylemask::fullSizeContentView;
    window_->setStyleMask(mask);
    window_->setBackgroundColor(chrome_.background);
}

QWidget* PreferencesWindowController::makeBackgroundView(const AppTheme& theme) {
    auto& bg = theme.background;
    switch (bg.kind) {
        case Kind::solid: {
            auto* view = new LayerView;
            if (!bg.colors.empty()) view->background = bg.colors.front();
            return view;
        }
        case Kind::gradient: {
            std::optional<QLinearGradient> gradient;
            // A gradient needs two colours or more.
            if (bg.colors.size() >= 2) {
                QLinearGradient g(0, 0, 0, 1);
                for (std::size_t i = 0; i < bg.colors.size(); ++i)
                    g.setColorAt(double(i) / double(bg.colors.size() - 1), bg.colors[i]);
                gradient = g;
            }
            return new GradientView(gradient);
        }
        case Kind::vibrancy: return new VisualEffectView(bg.material);
        case Kind::standard: return nullptr;
    }
    return nullptr;
}

QWidget* PreferencesWindowController::buildThemedContent(const AppTheme& theme, std::vector<TabItem> items) {
    themedTabItems = std::move(items);
    auto* root = new ThemedRoot(theme.navigation);
    root->background = chrome_.background.alpha() > 0 ? std::optional<QColor>(chrome_.background) : std::nullopt;
    root->setObjectName("themedRoot");

    if (auto* bg = makeBackgroundView(theme)) {
        bg->setParent(root);
        bg->setObjectName("background");
        root->backgroundView = bg;
    }
    // The tabs not on screen wait here, hidden, keeping the state of their controls.
    auto* stash = new QWidget(root);
    stash->hide();
    stash_ = stash;
    for (auto& item : themedTabItems) {
        if (!item.view) continue;
        item.view->setObjectName(QString::fromStdString(item.identifier));
        item.view->setParent(stash);
    }

    auto* box = new ContentBox(root);
    box->setObjectName("contentBox");
    themedContentBox = box;
    root->contentBox = box;

    tabButtons.clear();
    for (std::size_t i = 0; i < themedTabItems.size(); ++i) {
        auto* button = new PillTabButton(QString::fromStdString(themedTabItems[i].label), root);
        button->tag = static_cast<int>(i);
        button->setObjectName(QString::fromStdString("tab-" + themedTabItems[i].identifier));
        connect(button, &QPushButton::clicked, this, [this, b = QPointer<PillTabButton>(button)] {
            if (b) themedTabClicked(b);
        });
        tabButtons.emplace_back(button);
        root->buttons.push_back(button);
    }
    if (theme.navigation == Nav::sidebar) {
        auto* separator = new LayerView(root);
        separator->setObjectName("separator");
        separator->background = theme.cardStroke.value_or(systemColor(platform::SystemColor::separator, isDark()));
        root->separator = separator;
    }
    // Back to front: background, content box, buttons, separator.
    box->raise();
    for (auto* b : root->buttons) b->raise();
    if (root->separator) root->separator->raise();

    root->resize(static_cast<int>(contentWidth), static_cast<int>(themedRootHeight));
    root->place();
    int last = static_cast<int>(themedTabItems.size()) - 1;
    selectThemedTab(std::min(selectedTabIndex, last), theme);
    return root;
}

void PreferencesWindowController::selectThemedTab(int index, const AppTheme& theme) {
    selectedTabIndex = index;
    if (!themedContentBox || index < 0 || index >= static_cast<int>(themedTabItems.size())) return;
    // The shown tab's view goes back to the stash before its card is dropped.
    for (auto& item : themedTabItems)
        if (item.view && stash_ && item.view->parentWidget() != stash_) {
            item.view->hide();
            item.view->setParent(stash_);
        }
    for (auto* child : themedContentBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    QWidget* view = themedTabItems[static_cast<std::size_t>(index)].view;
    if (!view) view = new QWidget;
    applyThemeTypography(view, theme);
    QWidget* card = wrapInCard(view, theme);
    card->setParent(themedContentBox);
    card->setGeometry(themedContentBox->rect());
    view->show();
    card->show();
    restyleTabButtons(theme);
}

void PreferencesWindowController::themedTabClicked(PillTabButton* button) {
    selectThemedTab(button->tag, PreferencesStore::shared().theme().resolved(isDark()));
}

void PreferencesWindowController::restyleTabButtons(const AppTheme& theme) {
    bool dark = isDark();
    for (auto& button : tabButtons) {
        if (!button) continue;
        bool selected = button->tag == selectedTabIndex;
        button->titleColor = selected ? theme.accent : systemColor(platform::SystemColor::secondaryLabel, dark);
        bool sidebar = theme.navigation == Nav::sidebar;
        button->titleAlignment = sidebar ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
        button->titleIndent = sidebar ? 10 : 0;
        auto weight = selected ? QFont::DemiBold : QFont::Normal;
        button->setFont(theme.usesMonoFont ? DS::monospacedSystemFont(12.5, weight) : DS::systemFont(12.5, weight));
        button->underline.reset();
        button->highlight = QColor();
        switch (theme.navigation) {
            case Nav::pills:
            case Nav::sidebar:
                button->cornerRadius = theme.navigation == Nav::pills ? 13 : 6;
                if (selected) button->highlight = withAlpha(theme.accent, 0.15);
                break;
            case Nav::underline:
                button->cornerRadius = 0;
                if (selected) button->underline = theme.accent;
                break;
        }
        button->update();
    }
    if (auto* root = dynamic_cast<ThemedRoot*>(themedContentBox ? themedContentBox->parentWidget() : nullptr))
        root->place();  // the selected title's weight changes the pills' widths
}

QWidget* PreferencesWindowController::wrapInCard(QWidget* view, const AppTheme& theme) {
    if (!theme.cardFill && !theme.cardStroke) return view;
    auto* card = new LayerView;
    card->setObjectName("card");
    card->cornerRadius = theme.cornerRadius;
    card->background = theme.cardFill;
    card->border = theme.cardStroke;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return card;
}

QFont::Weight PreferencesWindowController::weight(const QFont& font) { return font.weight(); }

void PreferencesWindowController::applyThemeTypography(QWidget* view, const AppTheme& theme) {
    if (!theme.usesMonoFont || !view) return;
    for (auto* child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLabel*>(child) || qobject_cast<QLineEdit*>(child) || qobject_cast<QAbstractButton*>(child) ||
            qobject_cast<QComboBox*>(child)) {
            QFont old = child->font();
            child->setFont(DS::monospacedSystemFont(DS::sizeOf(old), weight(old)));
        }
        applyThemeTypography(child, theme);
    }
}

// Tabs ------------------------------------------------------------------------------------------

TabItem PreferencesWindowController::makeSignTab() {
    auto& store = PreferencesStore::shared();
    SettingsForm form;
    auto* size = new Slider(60, 300, store.signTextSize());
    size->setObjectName("SignTextSize");
    connect(size, &Slider::userChanged, this, [this, size] { signTextSizeChanged(size); });
    form.row("Label Text Size:", size, 220);
    auto* alpha = new Slider(0.1, 1.0, store.signSwipeAlpha());
    alpha->setObjectName("SignSwipeAlpha");
    connect(alpha, &Slider::userChanged, this, [this, alpha] { signSwipeAlphaChanged(alpha); });
    form.row("Swipe Opacity:", alpha, 220);

    auto* swipe = checkbox("Show desktop label during swipe transitions", store.showSignInSwipeMode());
    swipe->setObjectName("ShowSignInSwipeMode");
    connect(swipe, &QCheckBox::clicked, this, [this, swipe] { showSignSwipeToggled(swipe); });
    form.full(swipe);
    auto* select = checkbox("Show desktop label after selection", store.showSignAfterSelection());
    select->setObjectName("ShowSignAfterSelection");
    connect(select, &QCheckBox::clicked, this, [this, select] { showSignSelectToggled(select); });
    form.full(select);

    form.header("Heat Map");
    auto* heat = checkbox("Warm-tint labels by how recently you used each desktop", store.heatMapSigns());
    heat->setObjectName("HeatMapSigns");
    connect(heat, &QCheckBox::clicked, this, [this, heat] { heatMapToggled(heat); });
    form.full(heat);
    std::vector<std::string> names;
    for (auto& p : PreferencesStore::heatPalettes()) names.push_back(p.name);
    auto* colors = popUp(names);
    colors->setObjectName("HeatPaletteName");
    selectTitle(colors, storedText(PreferencesStore::heatPaletteNameKey, "Ember"));
    connect(colors, &QComboBox::activated, this, [this, colors] { heatPaletteSelected(colors); });
    form.row("Heat Colors:", colors, 220);
    form.note(
        "The desktop you last clicked or typed on glows hottest, so Mission Control shows you at a glance where "
        "you came from. Swiping past a desktop doesn't warm it. The same colors tint the dots in the menu bar "
        "dropdown.");
    return namedTab(0, form.buildTab());
}

TabItem PreferencesWindowController::makeColorsTab() {
    auto& store = PreferencesStore::shared();
    SettingsForm form;
    bool foreground = store.colorMode() == ColorMode::colorForeground;
    auto* mode = popUp({"Text Color", "Background Color"});
    mode->setObjectName("ColorMode");
    mode->setCurrentIndex(foreground ? 0 : 1);
    connect(mode, &QComboBox::activated, this, [this, mode] { colorModeChanged(mode); });
    form.row("Color Mode:", mode, 220);

    std::vector<std::string> names;
    for (auto& p : PreferencesStore::palettes()) names.push_back(p.name);
    auto* palette = popUp(names);
    palette->setObjectName("Palette");
    selectTitle(palette, "Pastel");
    connect(palette, &QComboBox::activated, this, [this, palette] { paletteSelected(palette); });
    form.row("Palette:", palette, 220);

    form.header("Desktop Colors");
    auto* grid = new GridView(4);
    grid->setObjectName("desktopGrid");
    grid->setColumnSpacing(12);
    grid->setRowSpacing(12);
    grid->setColumnPlacement(0, GridView::XPlacement::trailing);
    grid->setColumnPlacement(1, GridView::XPlacement::leading);
    grid->setColumnPlacement(2, GridView::XPlacement::trailing);
    grid->setColumnPlacement(3, GridView::XPlacement::leading);
    grid->setColumnLeadingPadding(2, 28);
    // The two name columns share the room the wells leave equally, whatever the names' lengths.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    std::vector<QWidget*> cells;
    auto& manager = SpaceManager::shared();
    for (auto& space : manager.spaces()) {
        if (!space.isOrdinary()) continue;
        // A long name is cut with an ellipsis (whole in its tool tip) rather than pushing the
        // wells off the card.
        auto* name = new ElidingLabel(manager.displayName(space) + ":");
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        name->setMinimumWidth(name->minimumSizeHint().width());
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cells.push_back(name);
        auto config = store.colorConfig(space.uuid);
        auto* well = new ColorWell((foreground ? config.foreground : config.background).color());
        well->setTag(static_cast<long long>(space.spaceID));
        well->setObjectName(QString("well-%1").arg(space.spaceID));
        connect(well, &ColorWell::colorChosen, this, [this, well] { spaceColorChanged(well); });
        cells.push_back(well);
    }
    while (cells.size() % 4) cells.push_back(nullptr);
    for (std::size_t i = 0; i < cells.size(); i += 4) {
        int row = grid->addRow({cells.begin() + long(i), cells.begin() + long(i) + 4});
        grid->setRowYPlacement(row, GridView::YPlacement::center);
    }
    form.full(grid);
    return namedTab(1, form.buildTab());
}

// The "Start Zonelet at login" checkbox with the place for a failure beside it. The checkbox
// follows the autostart entry itself, also when it is removed or made by hand.
QWidget* PreferencesWindowController::startAtLoginRow() {
    auto item = LoginItem::standard();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* box = checkbox("Start Zonelet at login", item.isEnabled());
    box->setObjectName("StartAtLogin");
    auto* problem = new QLabel;
    problem->setObjectName("StartAtLoginProblem");
    problem->setFont(DS::noteFont());
    problem->setStyleSheet("color: #d0312d;");
    problem->setWordWrap(true);
    problem->setVisible(false);
    layout->addWidget(box);
    layout->addWidget(problem, 1);
    connect(box, &QCheckBox::clicked, this, [this, box, problem] { startAtLoginToggled(box, problem); });
    auto* watcher = new QFileSystemWatcher(row);
    auto watch = [watcher, path = QString::fromStdString(item.path())] {
        auto directory = QFileInfo(path).absolutePath();
        if (QFileInfo(directory).isDir() && !watcher->directories().contains(directory)) watcher->addPath(directory);
    };
    watch();
    connect(watcher, &QFileSystemWatcher::directoryChanged, box, [box] {
        box->setChecked(LoginItem::standard().isEnabled());
    });
    connect(box, &QCheckBox::toggled, watcher, watch);
    return row;
}

void PreferencesWindowController::startAtLoginToggled(QAbstractButton* checkbox, QLabel* problem) {
    auto item = LoginItem::standard();
    auto error = item.setEnabled(checkbox->isChecked());
    checkbox->setChecked(item.isEnabled());
    problem->setText(error ? QString::fromStdString("Could not change it: " + *error) : QString());
    problem->setVisible(error.has_value());
    if (error) logLine("start at login: " + *error);
}

TabItem PreferencesWindowController::makeMenuBarTab() {
    auto& store = PreferencesStore::shared();
    SettingsForm form;
    auto* width = popUp({"Fit to Title", "Fixed Width"});
    width->setObjectName("MenuBarWidthMode");
    width->setCurrentIndex(storedText("MenuBarWidthMode", "") == "maxTitleLength" ? 1 : 0);
    connect(width, &QComboBox::activated, this, [this, width] { widthModeChanged(width); });
    form.row("Menu Bar Width:", width, 220);
    auto* name = checkbox("Show desktop name in menu bar", store.showSpaceNameInMenuBar());
    name->setObjectName("ShowSpaceNameInMenuBar");
    connect(name, &QCheckBox::clicked, this, [this, name] { showSpaceNameToggled(name); });
    form.full(name);
    auto* instant = checkbox("Instant switch (no swipe animation)", store.instantMenuSwitch());
    instant->setObjectName("InstantMenuSwitch");
    connect(instant, &QCheckBox::clicked, this, [this, instant] { instantSwitchToggled(instant); });
    form.full(instant);
    form.full(startAtLoginRow());
    return namedTab(2, form.buildTab());
}

TabItem PreferencesWindowController::makeThemeTab() {
    SettingsForm form;
    std::vector<std::string> names;
    for (auto& t : AppTheme::all()) names.push_back(t.name);
    auto* theme = popUp(names);
    theme->setObjectName("ThemeName");
    selectTitle(theme, storedText(PreferencesStore::themeNameKey, "Alpine"));
    connect(theme, &QComboBox::activated, this, [this, theme] { themeSelected(theme); });
    form.row("Theme:", theme, 220);
    form.note(PreferencesStore::shared().theme().blurb);
    form.note(
        "Themes restyle this window and the desktop dropdown menu. Desktop labels keep their Heat Colors palette "
        "and the menu bar keeps its Colors-tab colors \u2014 themes leave those alone.");
    return namedTab(3, form.buildTab());
}

TabItem PreferencesWindowController::makeDiagnosticsTab() {
    SettingsForm form;
    form.header("Reporting a problem");
    form.note(
        "If desktop labels misbehave, send a diagnostic log so the issue can be tracked down. Reproduce the "
        "problem first, then click the button below and paste the result into your report.");
    auto* copyLog = pushButton("Copy Diagnostic Log to Clipboard", isDark());
    copyLog->setObjectName("copyDiagnosticLog");
    connect(copyLog, &QPushButton::clicked, this, [this, copyLog] { copyDiagnosticLog(copyLog); });
    form.full(copyLog);
    auto* status = new QLabel;
    status->setObjectName("diagnosticsStatus");
    status->setFont(DS::noteFont());
    status->setForegroundRole(QPalette::PlaceholderText);
    status->setTextFormat(Qt::PlainText);
    diagnosticsStatusLabel = status;
    form.full(status);
    form.header("Manual log gathering");
    form.note("Or run this in Terminal and paste the output:");
    auto* command = new TruncatingField(QString::fromUtf8(DiagnosticLog::shellCommand.data(),
                                                    static_cast<qsizetype>(DiagnosticLog::shellCommand.size())));
    command->setObjectName("logCommand");
    command->setReadOnly(true);
    command->setFont(DS::monospacedSystemFont(11));
    command->setCursorPosition(0);  // shows the start; the tail is what gets cut
    command->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    form.full(command);
    auto* copyCommand = pushButton("Copy Command", isDark());
    copyCommand->setObjectName("copyLogCommand");
    connect(copyCommand, &QPushButton::clicked, this, [this] { copyLogCommand(); });
    form.full(copyCommand);
    return namedTab(4, form.buildTab());
}

TabItem PreferencesWindowController::makeAboutTab() {
    SettingsForm form;
    form.header("Zonelet");
    auto info = [](std::string_view key, const char* fallback) {
        platform::Value value;
        if (AppContext::exists() && services().bundle) value = services().bundle->infoValue(key);
        auto* text = value.asString();
        return text ? *text : std::string(fallback);
    };
    auto* version = valueLabel(info("CFBundleShortVersionString", "development"));
    version->setObjectName("version");
    form.row("Version:", version);
    auto* built = valueLabel(info("ZoneletBuildDate", "unbundled build"));
    built->setObjectName("buildDate");
    form.row("Built:", built);
    auto* website = new QPushButton(QString::fromStdString(websiteHost()));
    website->setObjectName("website");
    website->setFlat(true);
    website->setCursor(Qt::PointingHandCursor);
    website->setFont(DS::systemFont(13));
    website->setStyleSheet(QString("QPushButton { border: none; padding: 0; color: %1; text-align: left; }")
                               .arg(systemColor(platform::SystemColor::link, isDark()).name()));
    connect(website, &QPushButton::clicked, this, [this] { openWebsite(); });
    form.row("Website:", website);
    return namedTab(5, form.buildTab());
}

// Actions ---------------------------------------------------------------------------------------

void PreferencesWindowController::signTextSizeChanged(Slider* slider) {
    PreferencesStore::shared().setSignTextSize(slider->doubleValue());
}

void PreferencesWindowController::signSwipeAlphaChanged(Slider* slider) {
    PreferencesStore::shared().setSignSwipeAlpha(slider->doubleValue());
}

void PreferencesWindowController::showSignSwipeToggled(QAbstractButton* c) {
    PreferencesStore::shared().setShowSignInSwipeMode(c->isChecked());
}
void PreferencesWindowController::showSignSelectToggled(QAbstractButton* c) {
    PreferencesStore::shared().setShowSignAfterSelection(c->isChecked());
}
void PreferencesWindowController::heatMapToggled(QAbstractButton* c) {
    PreferencesStore::shared().setHeatMapSigns(c->isChecked());
}
void PreferencesWindowController::showSpaceNameToggled(QAbstractButton* c) {
    PreferencesStore::shared().setShowSpaceNameInMenuBar(c->isChecked());
}
void PreferencesWindowController::instantSwitchToggled(QAbstractButton* c) {
    PreferencesStore::shared().setInstantMenuSwitch(c->isChecked());
}

void PreferencesWindowController::heatPaletteSelected(QComboBox* popUp) {
    if (popUp->currentIndex() < 0) return;
    PreferencesStore::shared().setHeatPaletteName(popUp->currentText().toStdString());
}

void PreferencesWindowController::colorModeChanged(QComboBox* popUp) {
    static const ColorMode modes[] = {ColorMode::colorForeground, ColorMode::colorBackground};
    int index = popUp->currentIndex();
    if (index < 0 || index > 1) return;
    PreferencesStore::shared().setColorMode(modes[index]);  // writes the raw text and posts
}

void PreferencesWindowController::paletteSelected(QComboBox* popUp) {
    auto& palettes = PreferencesStore::palettes();
    int index = popUp->currentIndex();
    if (index < 0 || index >= static_cast<int>(palettes.size())) return;
    PreferencesStore::shared().applyPalette(palettes[static_cast<std::size_t>(index)]);
}

void PreferencesWindowController::widthModeChanged(QComboBox* popUp) {
    PreferencesStore::shared().setMenuBarWidthMode(popUp->currentIndex() == 0 ? MenuBarWidthMode::fitToTitle
                                                                             : MenuBarWidthMode::maxTitleLength);
}

void PreferencesWindowController::themeSelected(QComboBox* popUp) {
    if (popUp->currentIndex() < 0) return;
    selectedTabIndex = 3;
    PreferencesStore::shared().setThemeName(popUp->currentText().toStdString());
    // The pop-up that sent this lives in the content being replaced: it is kept until the
    // signal has finished.
    if (!window_) return;
    retire(window_->contentView());
    setContent(buildContent());
}

void PreferencesWindowController::spaceColorChanged(ColorWell* well) {
    auto& spaces = SpaceManager::shared().spaces();
    auto it = std::find_if(spaces.begin(), spaces.end(), [well](const SpaceInfo& s) {
        return static_cast<long long>(s.spaceID) == well->tag();
    });
    if (it == spaces.end()) return;
    auto& store = PreferencesStore::shared();
    auto record = store.colorConfig(it->uuid);
    auto color = CodableColor::from(well->color());
    if (store.colorMode() == ColorMode::colorForeground)
        record.foreground = color;
    else
        record.background = color;
    auto all = store.spaceColors();
    all[it->uuid] = record;
    store.setSpaceColors(all);
}

void PreferencesWindowController::copyDiagnosticLog(QAbstractButton* button) {
    // The status line is looked up when the gather finishes: a rebuilt window has a new one.
    DiagnosticLog::copyDiagnosticLog(button, [self = QPointer<PreferencesWindowController>(this)]() -> QLabel* {
        return self ? self->diagnosticsStatusLabel.data() : nullptr;
    });
}

void PreferencesWindowController::copyLogCommand() {
    DiagnosticLog::copyLogCommand([this]() -> QLabel* { return diagnosticsStatusLabel.data(); });
}

std::string PreferencesWindowController::websiteHost() {
    return storedText(websiteHostKey, defaultWebsiteHost);
}

std::string PreferencesWindowController::websiteAddress() {
    // Only a web address is opened: anything else in the setting falls back to the default.
    auto address = storedText(websiteAddressKey, defaultWebsiteAddress);
    if (!address.starts_with("https://") && !address.starts_with("http://")) return std::string(defaultWebsiteAddress);
    return address;
}

void PreferencesWindowController::openWebsite() {
    if (AppContext::exists() && services().workspace) services().workspace->openURL(websiteAddress());
}

}  // namespace zonelet
