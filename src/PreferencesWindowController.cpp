/*
 * Builds the preferences window's content, fits it to the current theme and can paint the whole
 * window into an image. Construction, showing, a theme change and a system appearance change all
 * go through buildContent() and then setContent(). buildContent() first records the theme's look
 * in chrome_, which isDark(), the colours, the frame and the picture read afterwards, then fills
 * either a plain tab widget or the themed layout. In the themed layout one tab's view sits in the
 * content box while the others wait in a hidden stash, and selectThemedTab() swaps them. Contents
 * replaced from a running signal are retired first instead of being destroyed at once.
 */
#include "PreferencesWindowController.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "AppContext.h"
#include "PreferencesStore.h"
#include "SpaceManager.h"
#include "platform/Appearance.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"
#include "platform/Window.h"
#include "preferences/ThemedRoot.h"
#include "widgets/ContentBox.h"
#include "widgets/DS.h"
#include "platform/Translation.h"

namespace zonelet {

namespace {

using Kind = AppTheme::Background::Kind;
using Nav = AppTheme::Navigation;

// Asks the appearance service when there is one and falls back to the standard colours otherwise,
// so content can be built without an application context.
QColor systemColor(platform::SystemColor c, bool dark) {
    if (AppContext::exists() && services().appearance) return services().appearance->systemColor(c, dark);
    return platform::standardSystemColor(c, dark);
}

// The colour is taken by value, so the theme's own accent keeps its alpha when a tab button asks
// for a faint version of it.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

}  // namespace

// The controller --------------------------------------------------------------------------------

PreferencesWindowController& PreferencesWindowController::shared() {
    return AppContext::current().shared<PreferencesWindowController>();
}

// The window has to exist before the first build: mirrorChrome() does nothing without one, and
// setContent() would delete the content it is given. Without an application context the window
// gets a null host and no appearance observer is registered.
PreferencesWindowController::PreferencesWindowController() {
    auto* host = AppContext::exists() ? services().windows : nullptr;
    window_ = std::make_shared<platform::Window>(host, platform::Rect{0, 0, contentWidth, contentHeight},
                                                 platform::stylemask::titled | platform::stylemask::closable);
    window_->setTitle(platform::translated("Preferences", "Zonelet Preferences"));
    setContent(buildContent());
    if (AppContext::exists() && services().distributedCenter)
        appearanceObservation_ = services().distributedCenter->addObserver(
            std::string(platform::notifications::interfaceThemeChanged), [this] { appearanceChanged(); });
}

// Redraws only for a theme that leaves the appearance to the system; one that sets isDark looks
// the same after the switch, so its content and the state of its controls are left alone.
void PreferencesWindowController::appearanceChanged() {
    if (!window_ || PreferencesStore::shared().theme().isDark) return;
    // The standard tab view keeps its own selection; the rebuild opens the same tab.
    if (auto* content = contentView())
        if (auto* tabs = content->findChild<QTabWidget*>("tabView")) selectedTabIndex = tabs->currentIndex();
    // The old content is retired before the new one is built, because setContent() replaces the
    // window's content view and the old children must have moved out by then.
    retire(window_->contentView());
    setContent(buildContent());
}

PreferencesWindowController::~PreferencesWindowController() = default;

QWidget* PreferencesWindowController::contentView() const { return window_ ? window_->contentView() : nullptr; }

bool PreferencesWindowController::isOpen() const { return window_ && window_->isVisible(); }

// The theme's wish in chrome_ comes first, then the system's appearance, and light when neither is
// known. The answer is therefore only current after applyWindowChrome() has stored the theme's
// choice.
bool PreferencesWindowController::isDark() const {
    if (chrome_.appearanceIsDark) return *chrome_.appearanceIsDark;
    return AppContext::exists() && services().appearance && services().appearance->isDark();
}

// Takes over the content: it goes to the window, or is deleted when there is no window. A null
// content is handed on but not laid out.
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
    // Both layouts are centred as if they were 548 high, so they share a lower left corner. On the
    // 1440 by 900 fallback screen, top is (900 + 548) / 2 = 724, left is (1440 - 600) / 2 = 420
    // and the frame starts at y 176; y grows upwards here. Only the height differs: 548 with
    // content under the title bar, 520 without.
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
        // Showing a widget posts layout requests; delivering them now means callers find the final
        // geometry as soon as this returns.
        QCoreApplication::sendPostedEvents();
    }
}

// Paints the window by hand in layers, at one pixel per unit: rounded clip, background, title bar,
// content, title, buttons, edge. With no content the image stays fully transparent.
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
    // A standard content starts below the 28 high bar, and 28 + 520 fills the 548 high image.
    // Content that extends under the bar is 548 high itself and starts at 0.
    int contentTop = chrome_.fullSizeContentView ? 0 : static_cast<int>(titleBarHeight);
    if (!chrome_.fullSizeContentView) {
        QColor bar = dark ? QColor(56, 56, 58) : QColor(232, 232, 232);
        p.fillRect(QRectF(0, 0, width, titleBarHeight), bar);
        p.fillRect(QRectF(0, titleBarHeight - 1, width, 1), dark ? QColor(0, 0, 0, 120) : QColor(0, 0, 0, 30));
    }
    // DrawWindowBackground is left out of the flags, so the content's palette background does not
    // cover the fill painted above.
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
        // The centres fall at x 20, 40 and 60 on the middle of the bar, y 14, each with a radius
        // of 6.
        p.drawEllipse(QPointF(20 + i * 20, titleBarHeight / 2), 6, 6);
    }
    p.setClipping(false);
    p.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 60), 1));
    p.setBrush(Qt::NoBrush);
    // A pen 1 wide on a path set in by 0.5 covers exactly the outermost pixel row and column, so
    // no part of the edge falls outside the image.
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 10, 10);
    return image;
}

// Moves the direct children, each with everything below it, into a hidden holder. Clearing the
// holders on the main queue's next turn destroys them after the signal that led here has returned.
// Without a main queue they stay until the controller goes.
void PreferencesWindowController::retire(QWidget* content) {
    // The root itself goes with the window's next content; what it holds moves aside first.
    if (!content) return;
    auto grave = std::make_unique<QWidget>();
    grave->hide();
    for (auto* child : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setParent(grave.get());
    retired_.push_back(std::move(grave));
    // The queue may run this after the controller is gone, hence the QPointer rather than a bare
    // this. One turn clears every holder collected so far, so a second retirement before it does
    // no harm.
    if (AppContext::exists() && services().mainQueue)
        services().mainQueue->async([self = QPointer<PreferencesWindowController>(this)] {
            if (self) self->retired_.clear();
        });
}

// The registry is reloaded before the build so that the tabs are made from its current state, and
// the window comes forward only once the new content is in place.
void PreferencesWindowController::showWindow() {
    SpaceManager::shared().reload();
    if (window_) setContent(buildContent());
    if (window_) window_->orderFront();
}

void PreferencesWindowController::close() {
    if (window_) window_->orderOut();
}

// A tab with desktopTitle takes its label through that pointer to member from desktopWords(); the
// others translate their own title. The title is passed as a bare character pointer, so it must
// end in a null character.
std::string tabTitle(const PreferencesTabInfo& tab) {
    return tab.desktopTitle ? desktopWords().*tab.desktopTitle : platform::translated("Preferences", tab.title.data());
}

// The views come back without an owner, and the caller has to give them a parent. A tab's position
// in the list is also its button tag and its page number, so tabIndex() must agree with the order
// of preferencesTabs.
std::vector<TabItem> PreferencesWindowController::tabItems() {
    // An index out of range, such as -1, turns the shortcut off and every tab is built. The sign
    // is tested before the cast, since -1 as a size would be a huge number.
    const bool oneTab = buildsSelectedTabOnly && selectedTabIndex >= 0 &&
                        static_cast<std::size_t>(selectedTabIndex) < preferencesTabCount;
    std::vector<TabItem> items;
    for (const auto& tab : preferencesTabs) {
        QWidget* view = oneTab && tabIndex(tab.tab) != selectedTabIndex ? new QWidget : tab.build(*this);
        items.push_back({std::string(tab.identifier), tabTitle(tab), view});
    }
    return items;
}

// Returns a root without a parent, for setContent() to take over. It also changes the window's
// look on the way, through applyWindowChrome().
QWidget* PreferencesWindowController::buildContent() {
    auto theme = PreferencesStore::shared().theme();
    // This must come first: isDark() reads the appearance stored here, and the theme's colours,
    // the palettes and the root's background below all depend on it.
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
        // The plain layout leaves the first page open when the index is out of range; the themed
        // one limits a too large index to the last tab.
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

// Records the theme's look in chrome_ and passes it on to the window. The appearance is stored
// before anything else because the standard background is looked up through isDark().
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
        // A theme that names no colours falls back to the standard background, as front() on an
        // empty list is undefined.
        case Kind::solid: chrome_.background = bg.colors.empty() ? standardBackground : bg.colors.front(); break;
        case Kind::gradient: chrome_.background = bg.colors.empty() ? standardBackground : bg.colors.front(); break;
        // The window itself is clear so that the effect view decides what is seen. The zero alpha
        // also tells buildThemedContent() to give the root no background and windowPicture() to
        // put in a base colour.
        case Kind::vibrancy: chrome_.background = QColor(Qt::transparent); break;
        case Kind::standard: chrome_.background = standardBackground; break;
    }
    mirrorChrome();
}

// Only the full size bit of the style mask is touched, so the titled and closable bits given at
// construction survive each change of theme.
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

// Returns a new view without a parent, or null for a standard background, where the window's own
// colour is enough. The caller must adopt the view.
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
                // The stops are spread evenly over 0 to 1: three colours land at 0, 0.5 and 1.
                // With a single colour the divisor would be zero, which the size check above keeps
                // out.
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

// Expects chrome_ to be up to date for this theme. The items move into themedTabItems, which
// selectThemedTab() works from for as long as this content lives, and all the views are parented
// below the returned root.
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
    // Every view starts in the stash, the selected one too; selectThemedTab() at the end takes it
    // out.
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
        // The tag is the tab's index in themedTabItems; a click passes it to selectThemedTab(),
        // and restyling compares it with selectedTabIndex.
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

    // The root is sized and placed before a tab is selected, because selectThemedTab() copies the
    // content box's rectangle into the card.
    root->resize(static_cast<int>(contentWidth), static_cast<int>(themedRootHeight));
    root->place();
    // With six tabs an index of 9 becomes 5. With no tabs last is -1, and selectThemedTab()
    // returns after storing it, leaving the box empty.
    int last = static_cast<int>(themedTabItems.size()) - 1;
    selectThemedTab(std::min(selectedTabIndex, last), theme);
    return root;
}

// Stores the index even when it then returns early for a missing box or an index out of range. The
// tab buttons are children of the root, not of the box, so emptying the box never deletes the
// button whose click is being handled.
void PreferencesWindowController::selectThemedTab(int index, const AppTheme& theme) {
    selectedTabIndex = index;
    if (!themedContentBox || index < 0 || index >= static_cast<int>(themedTabItems.size())) return;
    // The shown tab's view goes back to the stash before its card is dropped.
    for (auto& item : themedTabItems)
        if (item.view && stash_ && item.view->parentWidget() != stash_) {
            // The view is a child of the card, or of the box itself when the theme has no card.
            // Left there, it would be deleted with the box's children just below, and the state of
            // its controls with it.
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
    // Qt hides a widget when its parent changes, and this view may also have been hidden
    // explicitly on its way to the stash, so both need an explicit show().
    view->show();
    card->show();
    restyleTabButtons(theme);
}

// The theme is read and resolved again at each click, so that the colours fit the appearance in
// force now and not the one at build time.
void PreferencesWindowController::themedTabClicked(PillTabButton* button) {
    selectThemedTab(button->tag, PreferencesStore::shared().theme().resolved(isDark()));
}

// Sets every property for every button, since the same buttons are reused from one selection to
// the next.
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
        // Both marks are cleared first; otherwise the button selected before would keep its
        // underline or highlight.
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

// With neither fill nor stroke the view itself is returned, so the result may or may not be a new
// widget. Otherwise the layout makes the view a child of the card, and deleting the card deletes
// the view unless it is moved out first.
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

// Walks down the whole tree but changes only labels, line edits, buttons and combo boxes, each
// with its own size and weight passed on. The view handed in is not restyled itself. Nothing is
// undone for a theme without monospaced type; a theme change builds new views instead.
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

void PreferencesWindowController::themeChanged() {
    // Set before the build, which opens whichever tab this index names. It is stored even without
    // a window.
    selectedTabIndex = tabIndex(PreferencesTab::theme);
    // The pop-up that sent this lives in the content being replaced: it is kept until the
    // signal has finished.
    if (!window_) return;
    retire(window_->contentView());
    setContent(buildContent());
}

}  // namespace zonelet
