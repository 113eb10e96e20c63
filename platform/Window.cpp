/*
 * Holds a window's attributes and passes changes on to its host. A setter stores the new value
 * first and then goes through report, so a host that reads the window back from inside changed
 * sees the new state; without a host the value is simply kept. Opacity has two writers, direct
 * assignment and a running fade, and a generation counter decides whether the fade may still
 * write.
 */
#include "platform/Window.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Opacity is a fraction, as window servers keep it; anything else is brought into range.
double opacity(double alpha) { return std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0); }
}  // namespace

// Defined where QWidget is a complete type: the header only forward-declares it, and delete needs
// the real destructor.
void Window::WidgetDeleter::operator()(QWidget* w) const { delete w; }

Window::Window(WindowHost* host, Rect contentRect, unsigned styleMask)
    : host_(host), frame_(contentRect), styleMask_(styleMask) {
    // No shared_ptr owns the window yet, so attach must not call shared_from_this on it.
    if (host_) number_ = host_->attach(*this);
}

Window::~Window() {
    if (host_) host_->detach(*this);
}

void Window::report(WindowHost::Change what) {
    if (host_) host_->changed(*this, what);
}

void Window::setFrame(Rect frame, bool display) {
    frame_ = frame;
    if (content_) {
        // The view sits at the window's own corner, and fractions are cut off: a width of 100.8
        // gives 100.
        content_->setGeometry(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
        if (display) content_->update();
    }
    report(WindowHost::Change::frame);
}

void Window::setAlphaValue(double alpha) {
    ++alphaGeneration_;  // a running fade stops here
    alpha_ = opacity(alpha);
    report(WindowHost::Change::alpha);
}

void Window::setAnimatedAlpha(std::uint64_t generation, double alpha) {
    // A fade begun as generation 3 is refused once the counter stands at 4, whether a direct
    // assignment or a newer fade raised it.
    if (generation != alphaGeneration_) return;
    alpha_ = opacity(alpha);
    report(WindowHost::Change::alpha);
}

void Window::setLevel(int level) {
    level_ = level;
    report(WindowHost::Change::level);
}

void Window::setCollectionBehavior(unsigned behavior) {
    behavior_ = behavior;
    report(WindowHost::Change::behavior);
}

void Window::setIgnoresMouseEvents(bool on) {
    ignoresMouse_ = on;
    report(WindowHost::Change::attributes);
}

void Window::setHasShadow(bool on) {
    shadow_ = on;
    report(WindowHost::Change::attributes);
}

void Window::setOpaque(bool on) {
    opaque_ = on;
    report(WindowHost::Change::attributes);
}

void Window::setBackgroundColor(QColor color) {
    background_ = color;
    report(WindowHost::Change::attributes);
}

void Window::setStyleMask(unsigned mask) {
    styleMask_ = mask;
    report(WindowHost::Change::attributes);
}

void Window::setTitle(std::string title) {
    title_ = std::move(title);
    report(WindowHost::Change::attributes);
}

void Window::setAppearance(std::optional<bool> dark) {
    forcedDark_ = dark;
    report(WindowHost::Change::attributes);
}

void Window::orderFront() {
    visible_ = true;
    report(WindowHost::Change::order);
}

void Window::orderOut() {
    visible_ = false;
    report(WindowHost::Change::order);
}

void Window::setContentView(QWidget* view) {
    // Resetting to the pointer already held would delete the view and keep its dangling address.
    if (view == content_.get()) return;
    content_.reset(view);
    if (content_) content_->setGeometry(0, 0, static_cast<int>(frame_.width), static_cast<int>(frame_.height));
    report(WindowHost::Change::content);
}

void Window::setNeedsDisplay() {
    if (content_) content_->update();
}

}  // namespace platform
