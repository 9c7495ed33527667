#include "one_level_undo.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tracklore {

namespace {

enum class KeyKind { Modifier, UndoRedo, Typing, Deleting, PasteOrCut, Other };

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
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut))
        return KeyKind::PasteOrCut;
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
    switch (event->type()) {
    case QEvent::KeyPress:
        KeyPressed(static_cast<const QKeyEvent &>(*event));
        break;
    case QEvent::InputMethod:
        // A commit joins the step under way: forgetting sets the text, which
        // would reset the input method in the middle of its commit.
        if (!static_cast<const QInputMethodEvent &>(*event).commitString().isEmpty())
            step_ = Step::Typing;
        break;
    case QEvent::MouseButtonPress:
        step_ = Step::None; // the next edit starts a step
        break;
    default:
        break;
    }
    return false;
}

void OneLevelUndo::KeyPressed(const QKeyEvent &key)
{
    switch (KindOf(key)) {
    case KeyKind::Modifier:
    case KeyKind::UndoRedo:
        return; // neither ends the step nor makes one
    case KeyKind::Typing:
        Begin(Step::Typing);
        return;
    case KeyKind::Deleting:
        Begin(Step::Deleting);
        return;
    case KeyKind::PasteOrCut:
        Forget(); // a step of its own
        step_ = Step::None;
        return;
    case KeyKind::Other:
        // A cursor key keeps the last step for Ctrl+Z; the next edit starts
        // another.
        step_ = Step::None;
        return;
    }
}

void OneLevelUndo::Begin(Step step)
{
    if (step != step_)
        Forget();
    step_ = step;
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
