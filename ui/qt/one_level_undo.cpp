#include "one_level_undo.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tracklore {

namespace {

enum class KeyKind { Modifier, UndoRedo, Typing, Deleting, Other };

KeyKind KindOf(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return KeyKind::Modifier;
    default:
        break;
    }
    if (key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo))
        return KeyKind::UndoRedo;
    const bool ctrl = key.modifiers().testFlag(Qt::ControlModifier);
    if ((!ctrl && (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)) ||
        key.matches(QKeySequence::DeleteStartOfWord) ||
        key.matches(QKeySequence::DeleteEndOfWord) || key.matches(QKeySequence::DeleteEndOfLine))
        return KeyKind::Deleting;
    const QString text = key.text();
    if (!ctrl && !text.isEmpty() && text.front().isPrint())
        return KeyKind::Typing;
    return KeyKind::Other;
}

} // namespace

OneLevelUndo::OneLevelUndo(QLineEdit &field) : QObject(&field), field_(field)
{
    field_.installEventFilter(this);
}

bool OneLevelUndo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &field_)
        return false;
    Step step = Step::None;
    switch (event->type()) {
    case QEvent::KeyPress:
        switch (KindOf(static_cast<const QKeyEvent &>(*event))) {
        case KeyKind::Modifier:
        case KeyKind::UndoRedo:
            return false; // neither ends the step nor makes one
        case KeyKind::Typing:
            step = Step::Typing;
            break;
        case KeyKind::Deleting:
            step = Step::Deleting;
            break;
        case KeyKind::Other:
            // A cursor key keeps the last step for Ctrl+Z; a paste or a cut
            // is a step of its own.
            if (static_cast<const QKeyEvent &>(*event).matches(QKeySequence::Paste) ||
                static_cast<const QKeyEvent &>(*event).matches(QKeySequence::Cut))
                Forget();
            step_ = Step::None;
            return false;
        }
        break;
    case QEvent::InputMethod:
        if (static_cast<const QInputMethodEvent &>(*event).commitString().isEmpty())
            return false;
        step = Step::Typing;
        break;
    case QEvent::MouseButtonPress:
        step_ = Step::None;
        return false;
    default:
        return false;
    }
    if (step != step_)
        Forget();
    step_ = step;
    return false;
}

void OneLevelUndo::Forget()
{
    if (!field_.isUndoAvailable() && !field_.isRedoAvailable())
        return;
    const int cursor = field_.cursorPosition();
    const int start = field_.selectionStart();
    const int length = field_.selectionLength();
    // Setting the text is the one way to empty QLineEdit's undo record; the
    // text stays the same, so nothing else is told of it.
    const QSignalBlocker quiet(field_);
    field_.setText(field_.text());
    if (start < 0)
        field_.setCursorPosition(cursor);
    else if (cursor == start)
        field_.setSelection(start + length, -length);
    else
        field_.setSelection(start, length);
}

} // namespace tracklore
