/*
 * Converts between the platform's key codes and modifier flags and Qt's, through two tables that
 * are read in both directions. One input event becomes a key press and then a release, both
 * delivered to the editor before the call returns.
 */
#include "platform/TextInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <utility>

namespace platform {

namespace {
constexpr std::pair<std::uint16_t, Qt::Key> kKeys[] = {
    {keycode::returnKey, Qt::Key_Return},   {keycode::tab, Qt::Key_Tab},
    {keycode::deleteBackward, Qt::Key_Backspace}, {keycode::escape, Qt::Key_Escape},
    {keycode::keypadEnter, Qt::Key_Enter},  {keycode::home, Qt::Key_Home},
    {keycode::deleteForward, Qt::Key_Delete}, {keycode::end, Qt::Key_End},
    {keycode::leftArrow, Qt::Key_Left},     {keycode::rightArrow, Qt::Key_Right},
    {keycode::downArrow, Qt::Key_Down},     {keycode::upArrow, Qt::Key_Up},
};

constexpr std::pair<std::uint64_t, Qt::KeyboardModifier> kModifiers[] = {
    {nsevent::modifierShift, Qt::ShiftModifier},
    {nsevent::modifierControl, Qt::MetaModifier},
    {nsevent::modifierOption, Qt::AltModifier},
    // The command key does on this toolkit what the control key does elsewhere.
    {nsevent::modifierCommand, Qt::ControlModifier},
};
}  // namespace

std::uint16_t virtualKeyCode(int qtKey) {
    for (auto [code, qt] : kKeys)
        if (qt == qtKey) return code;
    return 0;
}

std::uint64_t modifierFlags(Qt::KeyboardModifiers modifiers) {
    std::uint64_t flags = 0;
    for (auto [flag, qt] : kModifiers)
        if (modifiers & qt) flags |= flag;
    return flags;
}

void interpretKeyEvents(QWidget& fieldEditor, const InputEvent& event) {
    Qt::KeyboardModifiers modifiers;
    for (auto [flag, qt] : kModifiers)
        if (event.modifierFlags & flag) modifiers |= qt;
    int key = Qt::Key_unknown;
    QString text = QString::fromStdString(event.characters);
    for (auto [code, qt] : kKeys)
        if (code == event.keyCode) {
            // An editing key is known by its code alone; its characters are dropped so that the
            // editor acts on the key and inserts no control character.
            key = qt;
            text.clear();
        }
    // Qt's key values for ASCII letters and digits equal their upper-case codes: "a" gives 0x41,
    // Qt::Key_A. Other characters keep Key_unknown and travel as text only.
    if (key == Qt::Key_unknown && text.size() == 1) {
        QChar c = text.at(0).toUpper();
        if (c.isLetterOrNumber() && c.unicode() < 128) key = c.unicode();
    }
    // With command or control held, a shortcut such as command-A must arrive as key and modifiers,
    // without a letter to insert.
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) text.clear();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&fieldEditor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&fieldEditor, &release);
}

}  // namespace platform
