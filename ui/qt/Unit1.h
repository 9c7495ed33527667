#pragma once

#include <QWidget>

class QEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tracklore {

class LinkLabel;

// The main window, built from the form description. It owns its controls and
// keeps no other state.
class TForm1 final : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(QWidget *parent = nullptr);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    // Decodes the model field's text as it stands before the key that is
    // arriving, into the result area; the field then applies the key itself.
    void Edit1KeyPress();
    // Hands the website address to the desktop and does not look at the result.
    void RzURLLabel1Click();

    QPlainTextEdit *Memo1;
    QLineEdit *Edit1;
    QFrame *RzStatusBar1;
    LinkLabel *RzURLLabel1;
    QLabel *RzLabel1;
};

} // namespace tracklore
