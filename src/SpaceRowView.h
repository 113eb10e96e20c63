#pragma once
// One desktop's row in the dropdown: a coloured dot and the name; under the pointer (or the
// menu's keyboard highlight) an accent background and a pencil button; a click switches (after
// the menu has closed), the pencil renames in place with Return or keypad Enter to confirm and
// Escape to cancel.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SpaceManager.h"
#include "platform/Events.h"
#include "platform/MainQueue.h"

namespace zonelet {

class SpaceRowView : public QWidget {
public:
    static constexpr int rowWidth = 220;
    static constexpr int rowHeight = 24;
    static constexpr double hoverInterval = 0.05;
    static constexpr double hoverAlpha = 0.16;
    static constexpr double cornerRadius = 4;
    static constexpr double highlightInset = 5;

    SpaceRowView(SpaceInfo space, std::string name, QColor dotColor, bool isActive,
                 std::optional<QColor> heatGlow, QWidget* parent = nullptr);
    ~SpaceRowView() override;

    // Shows another opening's values, exactly as a row made with them would: what the last
    // opening left behind (a rename still open, the hover look, the closures) ends as it would
    // with the row's release. Only what changed is redrawn or measured again.
    void setContent(SpaceInfo space, std::string name, QColor dotColor, bool isActive,
                    std::optional<QColor> heatGlow);

    // Set by the creator: what a click and a confirmed rename do.
    std::function<void()> onSwitch;
    std::function<void(const std::string&)> onCommitRename;

    const SpaceInfo& space() const { return space_; }
    bool isActive() const { return isActive_; }
    const QColor& dotColor() const { return dotColor_; }
    const std::optional<QColor>& heatGlow() const { return heatGlow_; }
    const std::string& displayName() const { return displayName_; }
    bool isEditing() const { return isEditing_; }
    // Whether the hover background is shown.
    bool isHighlighted() const { return highlight_.has_value(); }
    // The menu's keyboard highlight on the row: shown as the hover is, whatever the pointer does.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // What a click does: the menu closes, then the switch starts.
    void activate();

    QWidget* dotView() const { return dotView_; }
    QLabel* label() const { return label_; }
    QLineEdit* editField() const { return editField_; }
    QAbstractButton* renameButton() const { return renameButton_; }

    // The dot: solid for the active desktop, else a ring, filled with the glow when there is one
    // (inside a gap, so hot and active differ at a glance); a dot too close to the menu's colour
    // carries a hairline outline in a deeper shade.
    QImage makeDot() const;
    std::optional<QColor> dotOutline() const;
    // The face of the open menu in either appearance.
    static QColor menuBackground(bool dark);
    void applyHover(bool hovering);
    // The pencil's action.
    void renameClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the dot's picture is drawn from; the same look needs no new picture.
    struct DotLook {
        QColor color;
        bool active;
        std::optional<QColor> glow;
        bool dark;  // the menu's appearance, which decides the outline
        bool operator==(const DotLook&) const = default;
    };

    void setup();
    // Brings dot, font, label and field in line with the stored values.
    void applyContent();
    void endSession();
    static QImage drawDot(const DotLook& look);
    // The picture of a look, drawn once and kept for the next few looks.
    QImage dotPicture(const DotLook& look);
    static std::optional<QColor> outlineFor(const QColor& dot, bool dark);
    static bool menuIsDark();
    void layoutSubviews();
    // The menu showed (true) or dropped (false) the row.
    void viewDidMoveToWindow(bool inWindow);
    void startHoverTracking();
    void checkHover();
    void installMonitor();
    void removeMonitor();
    std::optional<platform::InputEvent> handleKeyDown(const platform::InputEvent& event);
    void commit();
    void cancelRenaming();
    // A rename has ended: the field lets go of the keyboard, which goes back to the menu.
    void endEditing();
    void showHighlight();

    SpaceInfo space_;
    bool isActive_;
    QColor dotColor_;
    std::optional<QColor> heatGlow_;
    std::string displayName_;
    QWidget* dotView_;
    QLabel* label_;  // an ElidingLabel
    QLineEdit* editField_;
    QAbstractButton* renameButton_;
    platform::EventMonitor eventMonitor_;
    bool isEditing_ = false;
    bool hovering_ = false;
    bool selected_ = false;
    platform::Timer hoverTimer_;
    std::optional<QColor> highlight_;
    std::optional<DotLook> dotLook_;
    // Pictures of the looks shown lately, oldest first.
    std::vector<std::pair<DotLook, QImage>> dotPictures_;
    std::optional<QFont> font_;  // as last given to the label; the field takes it at a rename
    // Handlers hold the row through this, weakly, so a released row is never touched.
    std::shared_ptr<SpaceRowView*> self_;
};

}  // namespace zonelet
