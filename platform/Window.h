#pragma once
// A window as the program gives it to the system: frame in global coordinates (y up), opacity,
// level, collection behaviour, mouse pass-through, shadow, ordering and a content view that the
// window owns. Every window registers with the desktop's WindowHost, which gives it its number
// and shows it (on the simulated desktop: a window of the window server on the active Space).

#include <QColor>
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Geometry.h"

class QWidget;

namespace platform {

class Window;

// Window levels and collection-behaviour bits the program uses (their system values).
namespace windowlevel {
inline constexpr int normal = 0;
inline constexpr int floating = 3;
inline constexpr int status = 25;
}  // namespace windowlevel

namespace collection {
inline constexpr unsigned canJoinAllSpaces = 1;
inline constexpr unsigned moveToActiveSpace = 2;
inline constexpr unsigned managed = 4;
inline constexpr unsigned transient = 8;
inline constexpr unsigned stationary = 16;
inline constexpr unsigned ignoresCycle = 64;
inline constexpr unsigned fullScreenAuxiliary = 256;
}  // namespace collection

namespace stylemask {
inline constexpr unsigned borderless = 0;
inline constexpr unsigned titled = 1;
inline constexpr unsigned closable = 2;
inline constexpr unsigned miniaturizable = 4;
inline constexpr unsigned resizable = 8;
inline constexpr unsigned fullSizeContentView = 1u << 15;
}  // namespace stylemask

// The desktop side of windows. A window attaches when made and detaches when destroyed; every
// change of an attribute is reported through `changed`.
class WindowHost {
public:
    enum class Change { frame, alpha, level, behavior, order, content, attributes };

    virtual ~WindowHost() = default;
    // Returns the window's number.
    virtual int attach(Window& window) = 0;
    virtual void detach(Window& window) = 0;
    virtual void changed(Window& window, Change what) = 0;
    // Whether the window shows an opacity between 0 and 1 as such. A host that cannot blend
    // (an X server without a compositing manager) shows every opacity above 0 as opaque, so
    // the frames of a fade between its first and its last are not seen there.
    virtual bool blendsAlpha(const Window& window) const {
        (void)window;
        return true;
    }
};

// A content view that draws itself from one picture, kept while its look stays: a host shows that
// picture, and takes a window's shape from it, instead of painting the view once more. The picture
// is premultiplied ARGB at the view's size times its pixel ratio (set on the image); its cacheKey
// changes only when the view draws it anew.
class PicturedContent {
public:
    virtual QImage picture() = 0;

protected:
    ~PicturedContent() = default;
};

class Window : public std::enable_shared_from_this<Window> {
public:
    // A window with the given content rectangle and style mask, registered with `host` (none:
    // a window of its own, numbered 0, that no desktop shows).
    Window(WindowHost* host, Rect contentRect, unsigned styleMask = stylemask::borderless);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int windowNumber() const { return number_; }

    Rect frame() const { return frame_; }
    // `display` asks for a redisplay of the content, as the toolkit's setFrame:display: does.
    void setFrame(Rect frame, bool display = false);

    double alphaValue() const { return alpha_; }
    // A direct assignment, kept within 0...1 (not a number counts as 0); it supersedes any
    // animation of the opacity still running.
    void setAlphaValue(double alpha);

    int level() const { return level_; }
    void setLevel(int level);
    unsigned collectionBehavior() const { return behavior_; }
    void setCollectionBehavior(unsigned behavior);
    bool joinsAllSpaces() const { return (behavior_ & collection::canJoinAllSpaces) != 0; }
    bool ignoresMouseEvents() const { return ignoresMouse_; }
    void setIgnoresMouseEvents(bool on);
    bool hasShadow() const { return shadow_; }
    void setHasShadow(bool on);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool on);
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(QColor color);

    unsigned styleMask() const { return styleMask_; }
    void setStyleMask(unsigned mask);
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // A forced dark (true) or light (false) appearance; none follows the system.
    std::optional<bool> appearanceIsDark() const { return forcedDark_; }
    void setAppearance(std::optional<bool> dark);

    void orderFront();
    void orderOut();
    bool isVisible() const { return visible_; }

    // The content view fills the window; the window owns it.
    QWidget* contentView() const { return content_.get(); }
    void setContentView(QWidget* view);
    // Asks the content to redraw (setNeedsDisplay).
    void setNeedsDisplay();

    // The animation of the opacity that is allowed to move it (the Animator uses this).
    std::uint64_t beginAlphaAnimation() { return ++alphaGeneration_; }
    bool isCurrentAlphaAnimation(std::uint64_t generation) const {
        return generation == alphaGeneration_;
    }
    void setAnimatedAlpha(std::uint64_t generation, double alpha);
    // Whether an opacity between 0 and 1 shows as such (the host's answer; true without one).
    bool blendsAlpha() const { return !host_ || host_->blendsAlpha(*this); }

private:
    struct WidgetDeleter {
        void operator()(QWidget* w) const;
    };
    void report(WindowHost::Change what);

    WindowHost* host_;
    int number_ = 0;
    Rect frame_;
    double alpha_ = 1;
    int level_ = windowlevel::normal;
    unsigned behavior_ = 0;
    bool ignoresMouse_ = false;
    bool shadow_ = true;
    bool opaque_ = true;
    QColor background_;
    unsigned styleMask_;
    std::string title_;
    std::optional<bool> forcedDark_;
    bool visible_ = false;
    std::unique_ptr<QWidget, WidgetDeleter> content_;
    std::uint64_t alphaGeneration_ = 0;
};

}  // namespace platform
