#pragma once
// A field editor interpreting a key-down event: the event becomes the toolkit's own key press
// (text for printable keys, the editing keys by their virtual key codes) sent to the editor.

#include <QWidget>

#include "platform/Events.h"

namespace platform {

namespace keycode {
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t deleteBackward = 51;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t keypadEnter = 76;
inline constexpr std::uint16_t home = 115;
inline constexpr std::uint16_t deleteForward = 117;
inline constexpr std::uint16_t end = 119;
inline constexpr std::uint16_t leftArrow = 123;
inline constexpr std::uint16_t rightArrow = 124;
inline constexpr std::uint16_t downArrow = 125;
inline constexpr std::uint16_t upArrow = 126;
}  // namespace keycode

void interpretKeyEvents(QWidget& fieldEditor, const InputEvent& event);

// The other way, for a toolkit's key press: the virtual key code of an editing key (0 for any
// other key, which its characters tell), and the modifier flags of the toolkit's modifiers (its
// Ctrl is the command key, its Meta the control key).
std::uint16_t virtualKeyCode(int qtKey);
std::uint64_t modifierFlags(Qt::KeyboardModifiers modifiers);

}  // namespace platform
