/*
 * Shows a one-line field above a text area and, through an event filter installed on the field,
 * refreshes the area on key presses.
 */
#include "bare_form.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

BareForm::BareForm(QWidget *parent)
    : QWidget(parent), edit_(new QLineEdit(this)), memo_(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Bare Qt window"));
    setFixedSize(501, 442);
    edit_->setGeometry(8, 24, 485, 70);
    memo_->setGeometry(0, 112, 501, 311);
    edit_->installEventFilter(this);
}

bool BareForm::eventFilter(QObject *watched, QEvent *event)
{
    // Backspace carries a control character as its text, so deletions pass this test too.
    if (watched == edit_ && event->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent *>(event)->text().isEmpty())
        memo_->setPlainText(edit_->text());
    return QWidget::eventFilter(watched, event);
}
