#pragma once

// The floor the window's figures are read against: a Qt 6 window of the same
// size with the same two kinds of text control, in Qt's default font, where
// a key only copies the field's text into the text area. No decoding, no
// form description, no Chinese fonts.

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

class BareForm final : public QWidget {
  public:
    explicit BareForm(QWidget *parent = nullptr);

    QLineEdit *edit() const { return edit_; }
    QPlainTextEdit *memo() const { return memo_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QLineEdit *edit_;
    QPlainTextEdit *memo_;
};
