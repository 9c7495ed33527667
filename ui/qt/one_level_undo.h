#pragma once

#include <QObject>

class QEvent;
class QKeyEvent;
class QLineEdit;

namespace tracklore {

// Keeps a line edit's undo to its last step, as a native edit field keeps it.
// QLineEdit itself keeps every edit made since its text was last set, about
// 20 bytes a character typed or deleted, for as long as the program runs.
//
// A step is a run of typing or a run of deleting (Qt's own undo step); a key
// that starts another step first drops the steps before it, so Ctrl+Z still
// undoes the last run, with the selection it replaced. The field owns it.
class OneLevelUndo final : public QObject {
  public:
    explicit OneLevelUndo(QLineEdit &field);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    enum class Step { None, Typing, Deleting };

    void KeyPressed(const QKeyEvent &key);
    // Starts `step`, forgetting the one before, unless it is under way.
    void Begin(Step step);

    // Drops Qt's record of earlier edits, keeping the text, the cursor and
    // the selection as they are.
    void Forget();

    QLineEdit &field_;
    Step step_ = Step::None;
};

} // namespace tracklore
