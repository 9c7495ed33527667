#include "character_keys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace tracklore {

bool SendsCharacter(const QKeyEvent &event)
{
    // The keypad and the keyboard group only say where a key sits.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    // The Windows key belongs to the desktop; Alt without Ctrl makes a menu
    // key (WM_SYSCHAR), not a character.
    if (modifiers.testFlag(Qt::MetaModifier) || (alt && !ctrl))
        return false;

    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        return !alt;
    default:
        break;
    }
    // Below Key_Escape, a key code is the Unicode value of the character it
    // types; above it lie Tab, Delete, the cursor and function keys, the
    // modifiers themselves, dead keys and Key_unknown.
    if (key < Qt::Key_Space || key >= Qt::Key_Escape)
        return false;
    if (ctrl && !alt) {
        // Ctrl turns "@", A to Z, "[", "\", "]", "^" and "_" into the control
        // characters 0 to 31; Ctrl+Space still types a space.
        return (key >= Qt::Key_At && key <= Qt::Key_Underscore) || key == Qt::Key_Space;
    }
    return true; // plain, with Shift, or with AltGr, which Windows reports as Ctrl+Alt
}

bool IsTyping(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
        return SendsCharacter(static_cast<const QKeyEvent &>(event));
    case QEvent::InputMethod:
        return !static_cast<const QInputMethodEvent &>(event).commitString().isEmpty();
    default:
        return false;
    }
}

} // namespace tracklore
