/*
 * Draws one menu row for a desktop and handles its hover, clicks and in-place rename. The
 * constructor and setContent both store the values and end in applyContent, which redraws the dot
 * or measures the label again just where something differs. Hover arrives from enter and leave
 * events and from a repeating check, selection from setSelected, and both meet in showHighlight. A
 * rename swaps the label for the edit field; keys come in through an event monitor or the field's
 * event filter, and both lead to commit or cancelRenaming, which share endEditing. Timer and
 * monitor handlers reach the row through self_, which the destructor sets to null.
 */
#include "SpaceRowView.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "AppContext.h"
#include "DesignSystem.h"
#include "PreferencesStore.h"
#include "SpaceManager.h"
#include "platform/Fonts.h"
#include "platform/Menu.h"
#include "platform/TextInput.h"

namespace zonelet {

namespace {

constexpr int kDotSize = 14;
constexpr int kDotLeading = 14;
constexpr int kLabelGap = 10;       // dot trailing to label leading
constexpr int kTrailing = 10;       // edit field and pencil from the row's trailing edge
constexpr int kButtonSize = 22;
constexpr int kLabelToButton = 8;
constexpr int kEditHeight = 20;
constexpr double kSymbolSize = 16;
// A desktop's dot takes a few looks in turn (active, warm to cold, in either appearance).
constexpr std::size_t kKeptDotPictures = 8;

// Shows a finished picture of the dot and does no drawing logic of its own, so a new look needs
// just a new image.
class DotView : public QWidget {
public:
    explicit DotView(QWidget* parent) : QWidget(parent) {
        // Clicks on the dot fall through to the row, which treats them like clicks beside it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setImage(QImage image) {
        image_ = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture has more pixels than the widget has points (28 for 14), so it is scaled into
        // the widget's rectangle.
        p.drawImage(QRectF(0, 0, width(), height()), image_);
    }

private:
    QImage image_;
};

// A filled circle in the tint colour with a pencil cut out of it.
class PencilButton : public QAbstractButton {
public:
    explicit PencilButton(QWidget* parent) : QAbstractButton(parent) {
        // The button must not take the keyboard focus when clicked, since renameClicked gives it
        // to the edit field.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }

    static QImage symbol(const QColor& tint, qreal scale) {
        QImage image(QSize(qRound(kSymbolSize * scale), qRound(kSymbolSize * scale)),
                     QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, the painter below works in points: at scale 2 the image is 32 pixels
        // wide but is still drawn as 16.
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(0, 0, kSymbolSize, kSymbolSize));
        // The pencil along its own axis, tip first, then turned to point down to the left.
        p.translate(kSymbolSize / 2, kSymbolSize / 2);
        // In Qt's y-down coordinates a turn by -45 degrees moves the tip from (-4.9, 0) to about
        // (-3.5, 3.5), which is below and left of the centre.
        p.rotate(-45);
        QPainterPath pencil;
        const double half = 1.35;
        pencil.moveTo(-4.9, 0);
        pencil.lineTo(-2.9, -half);
        pencil.lineTo(2.6, -half);
        pencil.lineTo(2.6, half);
        pencil.lineTo(-2.9, half);
        pencil.closeSubpath();
        pencil.addRoundedRect(QRectF(3.3, -half, 1.7, 2 * half), 0.6, 0.6);
        // Clear mode makes the covered pixels transparent, so the menu shows through the pencil.
        // The brush colour below does not matter, but there has to be a brush for the path to be
        // filled.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setBrush(Qt::black);
        p.drawPath(pencil);
        return image;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor tint = palette().color(QPalette::PlaceholderText);
        // Drawn at twice the size at least, then scaled down smoothly on a screen with a ratio of
        // 1.
        QImage image = symbol(tint, std::max<qreal>(2, devicePixelRatioF()));
        QPointF origin((width() - kSymbolSize) / 2, (height() - kSymbolSize) / 2);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(origin, QSizeF(kSymbolSize, kSymbolSize)), image);
    }
};

// The weight depends on the active state, so a desktop that becomes active needs its label
// measured again even when its name stays the same.
QFont rowFont(bool active) {
    auto weight = active ? platform::FontWeight::semibold : platform::FontWeight::regular;
    return PreferencesStore::shared().theme().usesMonoFont
               ? platform::monospacedSystemFont(platform::systemFontSize, weight)
               : platform::systemFont(platform::systemFontSize, weight);
}

// The registry's rule, so a name it would not store shows the default here too.
bool isBlank(const std::string& text) { return trimmedName(text).empty(); }

}  // namespace

SpaceRowView::SpaceRowView(SpaceInfo space, std::string name, QColor dotColor, bool isActive,
                           std::optional<QColor> heatGlow, QWidget* parent)
    : QWidget(parent),
      space_(std::move(space)),
      isActive_(isActive),
      dotColor_(dotColor),
      heatGlow_(std::move(heatGlow)),
      displayName_(std::move(name)),
      dotView_(new DotView(this)),
      label_(new ElidingLabel(std::string(), this)),
      editField_(new QLineEdit(this)),
      renameButton_(new PencilButton(this)),
      self_(std::make_shared<SpaceRowView*>(this)) {
    resize(rowWidth, rowHeight);
    setup();
}

// The shared pointer is nulled before anything else goes, so a handler that can still lock it
// finds null and leaves the row alone.
SpaceRowView::~SpaceRowView() {
    *self_ = nullptr;
    removeMonitor();
    hoverTimer_.cancel();
}

void SpaceRowView::setup() {
    label_->setForegroundRole(QPalette::WindowText);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A name such as "<b>x</b>" shows as typed instead of being read as markup.
    label_->setTextFormat(Qt::PlainText);

    editField_->setFrame(true);
    editField_->setReadOnly(false);
    // The filter lets the row see Return and Escape before the field handles them.
    editField_->installEventFilter(this);
    editField_->hide();

    renameButton_->setToolTip(QCoreApplication::translate("Menu", "Rename"));
    renameButton_->setAccessibleName(renameButton_->toolTip());
    renameButton_->hide();
    QObject::connect(renameButton_, &QAbstractButton::clicked, this, [this] { renameClicked(); });

    setFixedHeight(rowHeight);
    applyContent();
}

void SpaceRowView::setContent(SpaceInfo space, std::string name, QColor dotColor, bool isActive,
                              std::optional<QColor> heatGlow) {
    // Comes before the new values are stored, so that a rename still open ends against the old
    // ones and the label is visible again.
    endSession();
    // Both closures are dropped here, so a caller has to set them after this call, not before it.
    onSwitch = nullptr;
    onCommitRename = nullptr;
    space_ = std::move(space);
    displayName_ = std::move(name);
    dotColor_ = dotColor;
    isActive_ = isActive;
    heatGlow_ = std::move(heatGlow);
    // The row may have been stretched by its container; a resize back also lays out the children
    // again.
    if (size() != QSize(rowWidth, rowHeight)) resize(rowWidth, rowHeight);
    applyContent();
}

void SpaceRowView::applyContent() {
    // The outline follows the menu's appearance, so the appearance is part of the look.
    DotLook look{dotColor_, isActive_, heatGlow_, menuIsDark()};
    if (look != dotLook_) {
        static_cast<DotView*>(dotView_)->setImage(dotPicture(look));
        dotLook_ = std::move(look);
    }

    // The edit field takes font and text when a rename starts.
    bool measure = false;
    QFont font = rowFont(isActive_);
    // font_ is empty on the first pass and so differs from the new font, which makes sure that a
    // new row is measured and laid out once.
    if (font != font_) {
        label_->setFont(font);
        font_ = std::move(font);
        measure = true;
    }
    QString name = QString::fromStdString(displayName_);
    // Compared with the label and not with an earlier name, because commit writes the typed text
    // into the label without touching displayName_.
    if (label_->text() != name) {
        label_->setText(name);
        measure = true;
    }
    if (measure) {
        layoutSubviews();
        // Runs after the layout, when the label has its new width. The cast holds because the
        // constructor makes the label an ElidingLabel.
        static_cast<ElidingLabel*>(label_)->updateToolTip();
    }
}

// Looks are dropped in the order they were drawn; a hit does not move a look back to the end. With
// eight kept, drawing a ninth removes the first. QImage shares its pixels, so handing out a copy
// is cheap.
QImage SpaceRowView::dotPicture(const DotLook& look) {
    auto kept = std::find_if(dotPictures_.begin(), dotPictures_.end(), [&](auto& p) { return p.first == look; });
    if (kept != dotPictures_.end()) return kept->second;
    QImage picture = drawDot(look);
    if (dotPictures_.size() >= kKeptDotPictures) dotPictures_.erase(dotPictures_.begin());
    dotPictures_.emplace_back(look, picture);
    return picture;
}

// Ends what an opening left behind as the row's release would: a rename is dropped without a
// report, its key monitor goes, the hover look and its timer end.
void SpaceRowView::endSession() {
    // The next show event starts the timer again. Until then hover depends on enter and leave
    // events alone.
    hoverTimer_.cancel();
    hovering_ = selected_ = false;
    // Cancelling goes through endEditing, which never calls onCommitRename, so the half-typed name
    // is lost on purpose.
    if (isEditing_) cancelRenaming();
    removeMonitor();
    renameButton_->hide();
    if (highlight_) {
        highlight_.reset();
        update();
    }
}

// Places the children around the vertical centre. At a width of 220 the label starts at 14 + 14 +
// 10 = 38 and the button at 220 - 10 - 22 = 188, so the label gets at most 188 - 8 - 38 = 142, or
// less when its text is shorter.
void SpaceRowView::layoutSubviews() {
    int w = width();
    int centre = height() / 2;
    dotView_->setGeometry(kDotLeading, centre - kDotSize / 2, kDotSize, kDotSize);
    int labelX = kDotLeading + kDotSize + kLabelGap;
    int buttonX = w - kTrailing - kButtonSize;
    renameButton_->setGeometry(buttonX, centre - kButtonSize / 2, kButtonSize, kButtonSize);
    QSize hint = label_->sizeHint();
    int labelWidth = std::max(0, std::min(hint.width(), buttonX - kLabelToButton - labelX));
    label_->setGeometry(labelX, centre - hint.height() / 2, labelWidth, hint.height());
    // The field may run over the button's place, since the button is hidden during a rename: at a
    // width of 220 it gets 220 - 10 - 38 = 172.
    editField_->setGeometry(labelX, centre - kEditHeight / 2, std::max(0, w - kTrailing - labelX), kEditHeight);
}

namespace {
// Undoes the sRGB curve for each channel before weighting them, giving 0 for black and 1 for
// white.
double relativeLuminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// The ratio does not depend on the order of the arguments. It runs from 1 for equal luminance to
// 1.05 / 0.05 = 21 for black against white.
double contrastBetween(const QColor& a, const QColor& b) {
    double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Blends from a (t = 0) to b (t = 1). The result is opaque whatever the alpha of either colour.
QColor mixed(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), 1.0f);
}
}  // namespace

QColor SpaceRowView::menuBackground(bool dark) { return dark ? QColor(40, 40, 43) : QColor(242, 242, 244); }

// A theme with a fixed appearance wins, then the appearance service; without either the menu
// counts as light. The argument of value_or is evaluated in both cases, so its checks for a
// missing context or service are needed even with a fixed theme.
bool SpaceRowView::menuIsDark() {
    auto theme = PreferencesStore::shared().theme();
    return theme.isDark.value_or(AppContext::exists() && services().appearance && services().appearance->isDark());
}

std::optional<QColor> SpaceRowView::dotOutline() const { return outlineFor(dotColor_, menuIsDark()); }

std::optional<QColor> SpaceRowView::outlineFor(const QColor& dot, bool dark) {
    // A pale dot on a light menu (or a dark one on a dark menu) gets a hairline in a deeper
    // shade of its own colour, so that its shape still shows.
    QColor background = menuBackground(dark);
    // A white dot has a contrast of about 1.1 against the light menu and goes on to get an
    // outline; against the dark one it has nearly 15 and gets none.
    if (contrastBetween(dot, background) >= 3) return std::nullopt;
    QColor toward = dark ? QColor(Qt::white) : QColor(Qt::black);
    // Takes the first shade that reaches the same contrast of 3, so the outline stays as near to
    // the dot's own colour as the steps allow. If no step is enough, plain black or white is used.
    for (double t = 0.3; t < 1; t += 0.05) {
        QColor shade = mixed(dot, toward, t);
        if (contrastBetween(shade, background) >= 3) return shade;
    }
    return toward;
}

QImage SpaceRowView::makeDot() const { return drawDot({dotColor_, isActive_, heatGlow_, menuIsDark()}); }

QImage SpaceRowView::drawDot(const DotLook& look) {
    const auto& [dotColor, active, glow, dark] = look;
    auto outline = outlineFor(dotColor, dark);
    const qreal scale = 2;
    // 28 by 28 pixels for 14 points; the coordinates below are all in points.
    QImage image(QSize(qRound(kDotSize * scale), qRound(kDotSize * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (active) {
        p.setPen(outline ? QPen(*outline, 1) : Qt::NoPen);
        p.setBrush(dotColor);
        // The outline's pen is centred on the edge, so the circle moves in by half its width to
        // keep the stroke inside the picture.
        p.drawEllipse(outline ? QRectF(0.5, 0.5, kDotSize - 1, kDotSize - 1) : QRectF(0, 0, kDotSize, kDotSize));
        return image;
    }
    // With the 1.5 pen used at the end, this ring covers 0.25 to 1.75 points from the picture's
    // edge, which the glow and outlines below are measured against.
    QRectF ring(1, 1, 12, 12);
    if (glow) {
        // The glow fills the ring's inside with a clear gap to the ring, so a hot desktop never
        // reads as the active one's solid dot.
        p.setPen(Qt::NoPen);
        p.setBrush(*glow);
        // The glow starts 3.5 points from the edge and is 7 wide, which leaves 1.75 points free
        // inside the ring when there is no outline.
        p.drawEllipse(ring.adjusted(2.5, 2.5, -2.5, -2.5));
    }
    if (outline) {
        p.setPen(QPen(*outline, 0.75));
        p.setBrush(Qt::NoBrush);
        // One hairline runs along the outside of the ring and one along the inside. The ring is
        // drawn after them and covers the slight overlap.
        p.drawEllipse(ring.adjusted(-1.1, -1.1, 1.1, 1.1));
        p.drawEllipse(ring.adjusted(1.1, 1.1, -1.1, -1.1));
    }
    p.setPen(QPen(dotColor, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    return image;
}

// Hover ----------------------------------------------------------------------------------------

void SpaceRowView::applyHover(bool hovering) {
    // Stored even during a rename, when showHighlight does nothing, so the state is right for the
    // next call after it.
    hovering_ = hovering;
    showHighlight();
}

void SpaceRowView::setSelected(bool selected) {
    selected_ = selected;
    showHighlight();
}

void SpaceRowView::showHighlight() {
    // During a rename the pencil must stay hidden, and the background stays as it was when the
    // rename began.
    if (isEditing_) return;
    bool shown = hovering_ || selected_;
    renameButton_->setVisible(shown);
    std::optional<QColor> background;
    if (shown) {
        // Read again on each call, so the repeated hover check also picks up a changed theme or
        // appearance.
        auto theme = PreferencesStore::shared().theme();
        bool dark = theme.isDark.value_or(AppContext::exists() && services().appearance &&
                                          services().appearance->isDark());
        QColor accent = theme.resolved(dark).accent;
        accent.setAlphaF(static_cast<float>(hoverAlpha));
        background = accent;
    }
    // checkHover comes through here over and over; comparing first avoids a repaint on each pass.
    if (background != highlight_) {
        highlight_ = background;
        update();
    }
}

void SpaceRowView::paintEvent(QPaintEvent*) {
    if (!highlight_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(*highlight_);
    // Inset from the menu's sides like the menu's own selection.
    p.drawRoundedRect(QRectF(rect()).adjusted(highlightInset, 0, -highlightInset, 0), cornerRadius,
                      cornerRadius);
}

void SpaceRowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void SpaceRowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    viewDidMoveToWindow(true);
}

void SpaceRowView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    viewDidMoveToWindow(false);
}

void SpaceRowView::enterEvent(QEnterEvent*) { applyHover(true); }
void SpaceRowView::leaveEvent(QEvent*) { applyHover(false); }

void SpaceRowView::viewDidMoveToWindow(bool inWindow) {
    if (inWindow) {
        startHoverTracking();
        return;
    }
    hoverTimer_.cancel();
    hovering_ = selected_ = false;
    // A rename survives the row being hidden. It is ended later by setContent or by its own keys.
    if (!isEditing_) {
        renameButton_->hide();
        if (highlight_) {
            highlight_.reset();
            update();
        }
    }
}

void SpaceRowView::startHoverTracking() {
    // A second show event must not leave two timers running.
    hoverTimer_.cancel();
    if (!AppContext::exists()) return;
    std::weak_ptr<SpaceRowView*> weak = self_;
    hoverTimer_ = services().mainQueue->scheduleRepeating(hoverInterval, hoverInterval, [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->checkHover();
    });
    // Checked at once, so a row that appears under the pointer lights up without waiting for the
    // first interval.
    checkHover();
}

void SpaceRowView::checkHover() {
    if (isEditing_ || !isVisible()) return;
    auto* item = platform::MenuItem::enclosingMenuItem(this);
    // Outside a menu there is nothing to convert the position with, so the last hover state is
    // left as it is.
    if (!item || !item->menu()) return;
    // The menu's own idea of the pointer comes first and the event service's position is the
    // fallback. A position that cannot be converted to the row counts as outside.
    auto seen = item->menu()->pointerLocation();
    auto local = item->menu()->convertFromScreen(seen ? *seen : services().events->mouseLocation(), *this);
    applyHover(local && QRectF(rect()).contains(*local));
}

// Clicks ---------------------------------------------------------------------------------------

void SpaceRowView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void SpaceRowView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (isEditing_) return;
    QPoint point = event->position().toPoint();
    // A release over the visible pencil belongs to the rename and must not switch desktops as
    // well.
    if (renameButton_->isVisible() && renameButton_->geometry().contains(point)) return;
    activate();
}

void SpaceRowView::activate() {
    if (isEditing_) return;
    // Copied before the menu closes: closing may lead to new content, which clears onSwitch, or to
    // the row's release. Nothing below the closing touches a member.
    auto action = onSwitch;
    if (auto* item = platform::MenuItem::enclosingMenuItem(this); item && item->menu())
        item->menu()->cancelTracking();
    // The switch starts once the menu has gone.
    if (action && AppContext::exists()) services().mainQueue->async(std::move(action));
}

// Renaming -------------------------------------------------------------------------------------

void SpaceRowView::renameClicked() {
    if (isEditing_) return;
    // Set before the widgets change, so a hover update cannot bring the pencil back.
    isEditing_ = true;
    label_->hide();
    renameButton_->hide();
    // font_ has a value here, because setup has already run applyContent.
    if (editField_->font() != *font_) editField_->setFont(*font_);
    editField_->setText(QString::fromStdString(displayName_));
    editField_->show();
    editField_->setFocus(Qt::OtherFocusReason);
    editField_->selectAll();
    installMonitor();
}

void SpaceRowView::installMonitor() {
    // One monitor at a time: an old one goes before a new one is added.
    removeMonitor();
    if (!AppContext::exists()) return;
    std::weak_ptr<SpaceRowView*> weak = self_;
    eventMonitor_ = services().events->addLocalMonitor(
        platform::nsevent::maskKeyDown,
        [weak](const platform::InputEvent& e) -> std::optional<platform::InputEvent> {
            auto self = weak.lock();
            if (!self || !*self) return e;
            return (*self)->handleKeyDown(e);
        });
}

void SpaceRowView::removeMonitor() { eventMonitor_.reset(); }

// Handles keys caught by the monitor. An empty result means that the key was used here; the event
// itself is returned when the row has no use for it.
std::optional<platform::InputEvent> SpaceRowView::handleKeyDown(const platform::InputEvent& e) {
    if (!isEditing_) return e;
    switch (e.keyCode) {
        case platform::keycode::returnKey:
        case platform::keycode::keypadEnter: commit(); return std::nullopt;
        case platform::keycode::escape: cancelRenaming(); return std::nullopt;
        default: break;
    }
    // The field has an editor only while it is on screen, that is while the menu is open.
    if (!editField_->isVisible()) return e;
    platform::interpretKeyEvents(*editField_, e);
    return std::nullopt;
}

// Keys that reach the field directly: newline confirms, cancel ends the rename.
bool SpaceRowView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editField_ && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        // Only while renaming: a field left focused after it must not swallow the menu's keys.
        if (isEditing_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Accepting the key here keeps Return from going on to the field after the rename is
            // over.
            commit();
            return true;
        }
        if (isEditing_ && key == Qt::Key_Escape) {
            cancelRenaming();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SpaceRowView::commit() {
    // Keys can arrive through the monitor and through the event filter; whichever comes second
    // finds the rename ended and reports nothing.
    if (!isEditing_) return;
    std::string text = editField_->text().toStdString();
    // A blank entry shows the old name again, but the report still gets the text as typed. Typing
    // two spaces over "Mail" leaves "Mail" in the label and reports the two spaces.
    label_->setText(QString::fromStdString(isBlank(text) ? displayName_ : text));
    endEditing();
    // The label's text has just changed, so its width has to be worked out again.
    layoutSubviews();
    // The closure is copied, because the report may lead to setContent, which clears the member,
    // or to the row's release. It runs last for the same reason.
    if (auto report = onCommitRename) report(text);
}

void SpaceRowView::cancelRenaming() { endEditing(); }

void SpaceRowView::endEditing() {
    removeMonitor();
    isEditing_ = false;
    // The keyboard goes back to the menu's window, so Escape and the arrows work on.
    bool hadFocus = editField_->hasFocus() || window()->focusWidget() == editField_;
    // The focus has to be read before this line, which takes it away. The window's focus widget is
    // asked too, since hasFocus is false while the window is inactive.
    editField_->clearFocus();
    editField_->hide();
    // A row that is its own window has no other window to give the keyboard to.
    if (hadFocus && window() != this) window()->setFocus(Qt::OtherFocusReason);
    label_->show();
    // If the pointer is still on the row, the next hover update shows the pencil again.
    renameButton_->hide();
}

}  // namespace zonelet
