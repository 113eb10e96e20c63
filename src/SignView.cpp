// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignView.h"

#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "AppContext.h"
#include "PreferencesStore.h"
#include "platform/Fonts.h"

namespace zonelet {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
// Off unless asked for (QT_LOGGING_RULES="zonelet.label.paint.debug=true"): a line each time a
// label draws its picture and each time it paints its window, so that a run can count them.
Q_LOGGING_CATEGORY(labelPaint, "zonelet.label.paint", QtWarningMsg)
}  // namespace

// SignLabel -----------------------------------------------------------------------------------

void SignLabel::setStringValue(std::string text) {
    // Each setter reports to the owning view, which only asks for a repaint; the picture is
    // redrawn later, if the look really differs.
    text_ = std::move(text);
    owner_.lookChanged();
}

void SignLabel::setFont(QFont font) {
    font_ = std::move(font);
    owner_.lookChanged();
}

void SignLabel::setTextColor(QColor color) {
    color_ = color;
    owner_.lookChanged();
}

// SignView ------------------------------------------------------------------------------------

QFont SignView::signFont() {
    QFont font = platform::generalSystemFont();
    double size = PreferencesStore::shared().signTextSize();
    // A size the toolkit cannot draw (zero, negative, not a number) gets the smallest one.
    int pixels = std::isfinite(size) ? static_cast<int>(std::lround(std::clamp(size, 1.0, 4096.0))) : 1;
    font.setPixelSize(pixels);
    font.setWeight(QFont::ExtraBold);
    return font;
}

// Needs an application context with a notification centre, as both are used without a test. Font
// and colours are set before the observer is added, so a change notice finds a complete sign.
SignView::SignView(const std::string& text) : QWidget(nullptr), label(*this) {
    setAttribute(Qt::WA_TranslucentBackground);
    label.setStringValue(text);
    label.setFont(signFont());
    applyHeat();
    prefsObservation_ = services().notificationCenter->addObserver(
        std::string(PreferencesStore::didChange), [this] { prefsChanged(); });
}

// Derives fill, rim and text colour from heat and the palette. The text colour comes after the
// fill it has to contrast with.
void SignView::applyHeat() {
    auto palette = PreferencesStore::shared().heatPalette();
    QColor cold = palette.cold.color();
    QColor hot = palette.hot.color();
    fill_ = blend(cold, hot, heat);
    // Up to noBorderUpTo there is no rim at all; above it the width grows with heat but starts at
    // minimumBorder, so a rim that is drawn is never thinner than that.
    borderWidth_ = heat <= noBorderUpTo ? 0.0 : std::max(borderPerHeat * heat, minimumBorder);
    QColor rim = palette.rim.color();
    rim.setAlphaF(static_cast<float>(std::clamp(heat, 0.0, 1.0)));
    borderColor_ = rim;
    label.setTextColor(textColorFor(fill_));
    lookChanged();
}

void SignView::prefsChanged() {
    label.setFont(signFont());
    applyHeat();
}

namespace {
// Colour components in double precision: Qt keeps 16 bits per channel, and its float accessors
// would move a fill of luminance 0.6 just above the threshold.
struct Components {
    double r, g, b, a;
};
// Converts to RGB first, so a colour given in another model such as HSV is read correctly.
// channel() is the way back to 16 bits.
Components components(const QColor& c) {
    QRgba64 v = c.toRgb().rgba64();
    return {v.red() / 65535.0, v.green() / 65535.0, v.blue() / 65535.0, v.alpha() / 65535.0};
}
quint16 channel(double v) { return static_cast<quint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)); }
}  // namespace

// Mixes each channel, alpha included, in a straight line. From 0 to 1 at t 0.25 gives 0.25 * 65535
// = 16383.75, stored as 16384. If either colour is invalid the first is returned unchanged.
QColor SignView::blend(const QColor& a, const QColor& b, double t) {
    t = t < 0 ? 0 : (t >= 1 ? 1 : t);
    if (!a.isValid() || !b.isValid()) return a;
    auto x = components(a), y = components(b);
    auto mix = [t](double p, double q) { return channel(p + t * (q - p)); };
    return QColor(QRgba64::fromRgba64(mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)));
}

double SignView::luminance(const QColor& c) {
    if (!c.isValid()) return 0;
    auto v = components(c);
    // The weights add up to 1, so black gives 0, white 1 and pure green 0.587. An invalid colour
    // counts as black and so gets white text.
    return 0.299 * v.r + 0.587 * v.g + 0.114 * v.b;
}

QColor SignView::textColorFor(const QColor& fill) {
    return luminance(fill) > blackTextAbove ? QColor(Qt::black) : QColor(Qt::white);
}

QRectF SignView::labelRect() const {
    QFontMetricsF metrics(label.font());
    // A sign narrower than its two margins would give a negative width; zero keeps the rectangle
    // valid.
    double available = std::max(0.0, width() - 2 * horizontalMargin);
    double w = std::min(metrics.horizontalAdvance(qs(label.stringValue())), available);
    double h = metrics.height();
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

// Text that fits is returned whole, since the rectangle is then as wide as the text; longer text
// ends in an ellipsis.
QString SignView::displayedText() const {
    QFontMetricsF metrics(label.font());
    return metrics.elidedText(qs(label.stringValue()), Qt::ElideRight, labelRect().width());
}

// The key of the picture cache. A changing value that draw() uses must be part of it, or a stale
// picture would be kept.
SignView::Look SignView::look() const {
    return {label.stringValue(), label.font(), label.textColor(), fill_, borderColor_, borderWidth_, size(),
            devicePixelRatioF()};
}

bool SignView::onScreen() const {
    auto* handle = window()->windowHandle();
    return isVisible() && handle && handle->isExposed();
}

// Nothing is lost by skipping the update off screen: currentPicture() compares looks again at the
// next paint.
void SignView::lookChanged() {
    if (onScreen()) update();
}

QImage SignView::picture() {
    const QImage& now = currentPicture();
    // If the window last painted another look than the picture now has, it is asked to catch up.
    if (paintedLook_ != drawnLook_) update();
    return now;
}

const QImage& SignView::currentPicture() {
    Look now = look();
    if (drawnLook_ == now && !picture_.isNull()) return picture_;
    // At least one pixel each way, as a painter cannot work on an empty image. A width of 101 at
    // scale 1.5 is 151.5 and becomes 152.
    QSize pixels(std::max(1, qRound(now.size.width() * now.scale)), std::max(1, qRound(now.size.height() * now.scale)));
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(now.scale);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    draw(p);
    // The painter must let go of the image before it is moved into the cache.
    p.end();
    picture_ = std::move(picture);
    drawnLook_ = std::move(now);
    ++pictureDraws_;
    qCDebug(labelPaint, "label text drawn: %s (%dx%d)", qPrintable(qs(drawnLook_->text)), pixels.width(),
            pixels.height());
    return picture_;
}

void SignView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPointF(0, 0), currentPicture());
    // Records what the window shows, so that picture() asks for a repaint only when the two
    // differ.
    paintedLook_ = drawnLook_;
    qCDebug(labelPaint, "label painted: %s", qPrintable(qs(drawnLook_->text)));
}

void SignView::draw(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    QRectF bounds = rect();
    QPainterPath panel;
    panel.addRoundedRect(bounds, cornerRadius, cornerRadius);
    p.fillPath(panel, fill_);
    if (borderWidth_ > 0) {
        // The rim lies inside the panel, as a layer border does.
        double inset = borderWidth_ / 2;
        QPainterPath rim;
        rim.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                           cornerRadius - inset);
        p.setPen(QPen(borderColor_, borderWidth_));
        p.drawPath(rim);
    }
    p.setFont(label.font());
    p.setPen(label.textColor());
    p.drawText(labelRect(), Qt::AlignCenter | Qt::TextSingleLine, displayedText());
}

}  // namespace zonelet
