// The Qt window against its form description, and the way key presses,
// input-method commits and link clicks travel through it. Runs offscreen.

#include "Unit1.h"
#include "title_bar.h"
#include "window_state_policy.h"

#include "decode.h"
#include "form1.h"
#include "website.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyCombination>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRect>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <memory>
#include <string_view>

using namespace tracklore;

namespace {

// Passes the view's length explicitly because a view need not end in a NUL. fromUtf16 copies the
// units, so the QString may outlive the view.
QString ToQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The described faces that this machine has, in the described order.
QStringList Families(const form::Font &font)
{
    // Asks the font database which faces are installed, so it needs the running application. If
    // none of the described faces is installed the list is empty, and controls() then fails on the
    // family actually drawn with, even though the two empty lists compare equal.
    QStringList families;
    for (std::u16string_view family : font.families) {
        if (QFontDatabase::hasFamily(ToQString(family)))
            families.append(ToQString(family));
    }
    return families;
}

// What the result area shows once `model` is decoded.
QString Decoded(const QString &model)
{
    // Runs the same core that the window is expected to use. Tests that compare with this check
    // when the window decodes and which text it takes; the content of the lines is not pinned down
    // here.
    LineList list;
    // The view borrows the string's own UTF-16 units without converting them, so lone surrogates
    // pass unchanged. It stays valid because model lives through the whole call.
    DecodeRun(std::u16string_view(reinterpret_cast<const char16_t *>(model.utf16()),
                                  static_cast<std::size_t>(model.size())),
              list);
    QStringList lines;
    for (const std::u16string &line : list.lines)
        lines.append(ToQString(line));
    // The separator goes between lines and not after the last, which is the form toPlainText()
    // returns: lines "a" and "b" give "a\nb". No lines give the empty string, equal to an empty
    // result area.
    return lines.join(u'\n');
}

// Stands in for the desktop's opener of web addresses.
class Opener : public QObject {
    Q_OBJECT

  public:
    // Keeps duplicates and order, so a gesture that opens the address twice shows up as two
    // entries.
    QList<QUrl> opened;

  public Q_SLOTS:
    // QDesktopServices finds this by the string "open" at run time. It must stay a slot with that
    // name, or the link tests compile and then record nothing.
    void open(const QUrl &url) { opened.append(url); }
};

// The states a widget is told it has entered, in order, and the paints it
// had while the window system held it maximised or full screen (as the
// window system's own state events tell it to the widget's window).
class StateChanges : public QObject {
  public:
    // Holds the state as read while the change event is being delivered. A maximise that is undone
    // therefore leaves two entries, maximised and then normal, although the widget ends up normal.
    QList<Qt::WindowStates> seen;
    int paintsInLeftState = 0;

  protected:
    // One object watches both the widget and its QWindow, and the type of the watched object tells
    // them apart. The window supplies what the window system reports; the widget supplies what the
    // program sees and paints.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *window = qobject_cast<QWindow *>(watched)) {
            // Spontaneous events come from the window system. State changes the program makes
            // itself are left out, so systemState_ keeps the maximised state until the window
            // system itself reports another.
            if (event->type() == QEvent::WindowStateChange && event->spontaneous())
                systemState_ = window->windowStates();
        } else if (event->type() == QEvent::WindowStateChange) {
            // The cast holds because the filter is installed on nothing but the form and its
            // window, and the window took the first branch. Watching another kind of QObject would
            // break it.
            seen.append(static_cast<QWidget *>(watched)->windowState());
        } else if (event->type() == QEvent::Paint &&
                   (systemState_ & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            ++paintsInLeftState;
        }
        // The base class returns false, so the watched event goes on to its receiver and watching
        // changes nothing in the behaviour under test.
        return QObject::eventFilter(watched, event);
    }

  private:
    // Starts with no flag set, the normal state, so paints before the first report from the window
    // system are not counted.
    Qt::WindowStates systemState_;
};

// Put in the result area before a key, to see whether the key decoded.
const QString kUntouched = QStringLiteral("(未解码)");

// Every key that changes this text also changes its decoding: the interface
// code is the one-letter "a", which any further character or a deletion
// spoils. So the area tells apart the text before a key from the text after.
const QString kModel = QStringLiteral("ST3500418A");

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for each data row, so a
// row starts with a new window and leaves no text, focus or undo step to the next. A slot named
// X_data() fills the table whose rows X() fetches by column name; the names and types in both must
// agree.
class Form1Test : public QObject {
    Q_OBJECT

  private:
    // Owns the window. The raw pointers below it point at the window's own descendants, so they
    // dangle once cleanup() has reset it and are good again after the next init().
    std::unique_ptr<TForm1> form_;
    QPlainTextEdit *memo_ = nullptr;
    QLineEdit *edit_ = nullptr;
    QFrame *statusBar_ = nullptr;
    QLabel *link_ = nullptr;
    QLabel *prompt_ = nullptr;

    // Sends a key to whichever widget has the focus, as the platform does.
    // With `text` null, Qt Test makes up the event's text itself.
    static void Press(int key, Qt::KeyboardModifiers modifiers, const QString &text = {})
    {
        // A failed QVERIFY returns from this helper and not from its caller. The test is marked as
        // failed but the calling function goes on, so callers should not count on the key having
        // been sent.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Null and empty differ here. A default QString() is null and lets Qt Test choose the
        // text, while "" is empty but not null and is sent as it stands, as for Shift+Tab or the
        // arrow keys in the X11 rows.
        if (text.isNull())
            QTest::keyClick(focus, Qt::Key(key), modifiers);
        else
            QTest::sendKeyEvent(QTest::Click, focus, Qt::Key(key), text, modifiers);
    }

  private Q_SLOTS:
    void init()
    {
        form_ = std::make_unique<TForm1>();
        form_->show();
        // The application reports a focus widget only for an active window, so showing the form is
        // not enough: without this wait Press() could find no focus.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        memo_ = form_->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
        edit_ = form_->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        statusBar_ = form_->findChild<QFrame *>(QStringLiteral("RzStatusBar1"));
        link_ = form_->findChild<QLabel *>(QStringLiteral("RzURLLabel1"));
        prompt_ = form_->findChild<QLabel *>(QStringLiteral("RzLabel1"));
        // findChild matches both object name and type, so a renamed control or one of another
        // class gives null. Failing here keeps Qt Test from running the test function with null
        // pointers.
        QVERIFY(memo_ && edit_ && statusBar_ && link_ && prompt_);
    }

    // Destroys the window and its controls before the next init() makes another, so that two forms
    // never compete for activation and focus.
    void cleanup() { form_.reset(); }

    void window()
    {
        const QSize client(form::Form1.clientWidth, form::Form1.clientHeight);
        // The description is checked against plain numbers first. The comparisons below take their
        // values from the description, so alone they would follow a mistaken change to it.
        QCOMPARE(client, QSize(501, 442));
        QCOMPARE(form_->objectName(), ToQString(form::Form1.name));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Tracklore"));
        QCOMPARE(form_->size(), client);
        // Equal bounds are what tells the window manager it cannot resize.
        QCOMPARE(form_->minimumSize(), client);
        QCOMPARE(form_->maximumSize(), client);
        const Qt::WindowFlags flags = form_->windowFlags();
        // The type bits are compared as a whole, since Qt::Window shares bits with other window
        // types; the hints are separate flags and are tested singly.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                    Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint})
            QVERIFY2(flags.testFlag(hint), qPrintable(QString::number(hint, 16)));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form_->backgroundRole(), QPalette::Button);
        // The background role names the colour, but a child widget or grab shows it reliably only
        // if the form also fills its own background.
        QVERIFY(form_->autoFillBackground());
        QCOMPARE(form_->font().families(), Families(form::Form1.font));
        QCOMPARE(form_->font().pixelSize(), 12);
        QVERIFY(!form_->windowIcon().pixmap(128).isNull());
    }

    // What a window system does to the window, through the platform window as
    // the window system's own events arrive: Qt's wayland plugin from 6.7 on
    // resizes it to whatever the compositor configures, whatever its
    // maximum; a compositor's menu or key maximises it or makes it full
    // screen. The window goes back to normal and to its size; without the
    // policy, what the window system did holds.
    void window_system_change_is_undone_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("policy");
        for (const char *change : {"resize", "maximise", "full screen"}) {
            // Each change gives two rows. The row without the policy shows that the simulated
            // change really takes hold, so the row with it cannot pass merely because nothing
            // happened.
            QTest::addRow("%s undone by WindowStatePolicy", change) << change << true;
            QTest::addRow("%s holds without it", change) << change << false;
        }
    }

    void window_system_change_is_undone()
    {
        QFETCH(QString, change);
        QFETCH(bool, policy);
        const QSize client = form_->size();
        // The policy is applied to a window that init() has already shown, so it has to work on an
        // existing platform window; titled_window() covers applying it before show().
        if (policy)
            WindowStatePolicy::Apply(*form_);
        QWindow *window = form_->windowHandle();
        // The spy is set up before the change so that it catches the first signal. Without the
        // policy the width goes from 501 to 800, one signal; with it the return to 501 makes a
        // second.
        QSignalSpy widths(window, &QWindow::widthChanged);
        if (change == u"resize") {
            window->resize(800, 600);
            // The window system's width, then, with the policy, the form's own again.
            QVERIFY(QTest::qWaitFor([&] { return widths.count() >= (policy ? 2 : 1); }));
            // The first index picks the emission and the second its argument. This proves the
            // window did reach 800 before it was put back.
            QCOMPARE(widths.at(0).at(0).toInt(), 800);
        } else {
            const Qt::WindowState state =
                change == u"maximise" ? Qt::WindowMaximized : Qt::WindowFullScreen;
            StateChanges states;
            // The filter is a local that goes away before the form does. Qt drops a destroyed
            // filter from the objects it watched, so nothing needs removing.
            form_->installEventFilter(&states);
            window->installEventFilter(&states);
            window->setWindowStates(state);
            // The window system's state reaches the form, then, with the
            // policy, the normal one.
            QVERIFY(QTest::qWaitFor([&] { return states.seen.size() >= (policy ? 2 : 1); }));
            QCOMPARE(states.seen.at(0), state);
            QCOMPARE(form_->windowState(), policy ? Qt::WindowNoState : state);
            QCOMPARE(window->windowStates(), policy ? Qt::WindowNoState : state);
            // It draws again once the window system has taken the state back,
            // and not before: a maximised configure forbids a smaller frame.
            // (qWaitFor: Qt 6.8's QTRY_COMPARE narrows its time-out.)
            QVERIFY(QTest::qWaitFor([&] { return form_->updatesEnabled(); }));
            // Without the policy the window rightly stays maximised and goes on painting, so the
            // count says something only when the policy is in force.
            if (policy)
                QCOMPARE(states.paintsInLeftState, 0);
        }
        // Gives late events time to arrive. A size change that follows the state change would
        // otherwise escape the checks below.
        QTest::qWait(50);
        if (policy)
            QCOMPARE(form_->size(), client);
        else
            QVERIFY(form_->size() != client);
        // The widget and its platform window keep separate sizes, and undoing a change in one
        // alone would leave them apart.
        QCOMPARE(window->size(), form_->size());
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<Qt::FocusPolicy>("focus");
        for (const form::Control *control : {&form::RzLabel1, &form::Edit1, &form::Memo1,
                                             &form::RzStatusBar1, &form::RzURLLabel1}) {
            const QString name = ToQString(control->name);
            const form::Rect &r = control->place;
            // Places are relative to the parent, which is why the link's row names the status bar:
            // its rectangle counts from the bar's corner and not from the form's. A control
            // without a tab stop must refuse focus by click as well, hence NoFocus.
            QTest::newRow(qPrintable(name))
                << name
                << (control == &form::RzURLLabel1 ? QStringLiteral("RzStatusBar1")
                                                  : QStringLiteral("Form1"))
                << QRect(r.left, r.top, r.width, r.height) << ToQString(control->caption)
                << Families(control->font) << control->font.pixelHeight << control->font.underline
                << (control->tabStop ? Qt::StrongFocus : Qt::NoFocus);
        }
    }

    void controls()
    {
        QFETCH(QString, name);
        QWidget *widget = form_->findChild<QWidget *>(name);
        QVERIFY(widget);
        QFETCH(QString, parent);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QFETCH(QRect, place);
        QCOMPARE(widget->geometry(), place);
        QFETCH(QStringList, families);
        QCOMPARE(widget->font().families(), families);
        // The family Qt actually draws with must be one named: otherwise the
        // Chinese captions come out as boxes.
        const QString drawnWith = QFontInfo(widget->font()).family();
        // font().families() gives back what was asked for, while QFontInfo tells what was matched.
        // The list can be right and the text still be drawn in some substitute.
        QVERIFY2(families.contains(drawnWith), qPrintable(drawnWith));
        QFETCH(int, pixelSize);
        QCOMPARE(widget->font().pixelSize(), pixelSize);
        QFETCH(bool, underline);
        QCOMPARE(widget->font().underline(), underline);
        QFETCH(Qt::FocusPolicy, focus);
        QCOMPARE(widget->focusPolicy(), focus);
        QFETCH(QString, caption);
        // There is no caption common to all widgets, so the type decides where it is read. A
        // widget of none of these three types passes without its caption being compared.
        if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), caption);
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            QCOMPARE(edit->text(), caption);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
            QCOMPARE(memo->toPlainText(), caption);
    }

    void captions()
    {
        // controls() compares captions with the description; these literals catch a caption
        // damaged in the description itself, such as by a wrong source encoding.
        QCOMPARE(prompt_->text(), QStringLiteral("输入硬盘型号："));
        QCOMPARE(link_->text(), QStringLiteral("访问官方网站"));
    }

    void looks()
    {
        QVERIFY(!memo_->isReadOnly());
        QCOMPARE(memo_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo_->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(statusBar_->frameShape(), QFrame::NoFrame);
        QCOMPARE(link_->cursor().shape(), Qt::PointingHandCursor);
        // What is checked is the palette role, not a colour, so that the label follows palette
        // changes. link_colour() reads the colours that are really drawn.
        QCOMPARE(link_->foregroundRole(), QPalette::Link);
        QCOMPARE(prompt_->foregroundRole(), QPalette::WindowText);
    }

    void accessible_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("description");
        QTest::newRow("Edit1") << "Edit1" << ToQString(form::kEdit1Accessible.name)
                               << ToQString(form::kEdit1Accessible.description);
        QTest::newRow("Memo1") << "Memo1" << ToQString(form::kMemo1Accessible.name)
                               << ToQString(form::kMemo1Accessible.description);
        QTest::newRow("RzURLLabel1")
            << "RzURLLabel1" << ToQString(form::kRzURLLabel1Accessible.name)
            << ToQString(form::kRzURLLabel1Accessible.description);
    }

    void accessible()
    {
        QFETCH(QString, name);
        QWidget *widget = form_->findChild<QWidget *>(name);
        QVERIFY(widget);
        // Qt keeps this interface in its own cache, so the test must not delete it.
        QAccessibleInterface *announced = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(announced);
        QFETCH(QString, accessibleName);
        // Checked before the comparison because an empty description text and a widget that
        // announces nothing would compare equal.
        QVERIFY(!accessibleName.isEmpty());
        QCOMPARE(announced->text(QAccessible::Name), accessibleName);
        QFETCH(QString, description);
        QVERIFY(!description.isEmpty());
        QCOMPARE(announced->text(QAccessible::Description), description);
    }

    // Nothing in the test sets the focus, so this is the state a user meets. Tests that type into
    // the field must give it the focus themselves.
    void focus_at_start() { QCOMPARE(QApplication::focusWidget(), memo_); }

    void tab_chain_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text"); // as X11 sends it
        QTest::addColumn<QString>("to");
        QTest::newRow("Tab from Memo1 reaches Edit1") << "Memo1" << int(Qt::Key_Tab) << "\t"
                                                      << "Edit1";
        QTest::newRow("Tab from Edit1 wraps to Memo1") << "Edit1" << int(Qt::Key_Tab) << "\t"
                                                       << "Memo1";
        QTest::newRow("Shift+Tab from Memo1 wraps to Edit1")
            << "Memo1" << int(Qt::Key_Backtab) << ""
            << "Edit1";
        QTest::newRow("Shift+Tab from Edit1 reaches Memo1") << "Edit1" << int(Qt::Key_Backtab) << ""
                                                            << "Memo1";
    }

    void tab_chain()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, to);
        // The field gets text and then loses its selection, so that a selection seen after the key
        // can come only from Tab arriving there. The area gets a line of its own to show that no
        // tab was typed into it.
        edit_->setText(QStringLiteral("ST1"));
        edit_->deselect();
        memo_->setPlainText(QStringLiteral("行"));
        form_->findChild<QWidget *>(from)->setFocus(Qt::OtherFocusReason);
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        Press(key, modifiers, text);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
        // Tab moved on rather than typing a tab into the area.
        QCOMPARE(memo_->toPlainText(), QStringLiteral("行"));
        // Entering the field by the keyboard selects its whole text, so that the next typed
        // character replaces it.
        if (to == u"Edit1")
            QCOMPARE(edit_->selectedText(), QStringLiteral("ST1"));
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text"); // null: made up by Qt Test
        QTest::addColumn<bool>("decodes");

        // One row of the key table: the key with its modifiers, the text sent along with it, and
        // whether the field must decode on it.
        struct Key {
            const char *name;
            int key;
            Qt::KeyboardModifiers modifiers;
            QString x11Text; // the text X11 sends with it
            bool decodes;
            // Defaults to true, so a row states it only to opt out. The Han character and the dead
            // key do, and are tested just with their X11 text.
            bool qtTestMakesIt = true; // it has no such key outside Latin-1
        };
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        // Having text does not decide by itself. Delete carries 0x7F, Tab a tab and Alt+S an "s",
        // yet none decodes. Alt with Ctrl is AltGr and does decode, as with "@"; Ctrl+letter
        // decodes through its control character, but Ctrl+1, whose text is "1", does not.
        const Key keys[] = {
            {"letter", Qt::Key_S, none, "s", true},
            {"Shift+letter", Qt::Key_S, shift, "S", true},
            {"digit", Qt::Key_5, none, "5", true},
            {"space", Qt::Key_Space, none, " ", true},
            {"punctuation", Qt::Key_Minus, none, "-", true},
            {"keypad digit", Qt::Key_7, keypad, "7", true},
            {"Han character", 0x4E2D, none, QStringLiteral("中"), true, false},
            {"AltGr (Ctrl+Alt) character", Qt::Key_At, ctrl | alt, "@", true},
            {"Return", Qt::Key_Return, none, "\r", true},
            {"keypad Enter", Qt::Key_Enter, keypad, "\r", true},
            {"Backspace", Qt::Key_Backspace, none, "\b", true},
            {"Escape", Qt::Key_Escape, none, "\x1b", true},
            {"Ctrl+A", Qt::Key_A, ctrl, "\x01", true},
            {"Ctrl+Shift+B", Qt::Key_B, ctrl | shift, "\x02", true},
            {"Ctrl+M", Qt::Key_M, ctrl, "\r", true},
            {"Ctrl+[", Qt::Key_BracketLeft, ctrl, "\x1b", true},
            {"Ctrl+Backslash", Qt::Key_Backslash, ctrl, "\x1c", true},
            {"Ctrl+]", Qt::Key_BracketRight, ctrl, "\x1d", true},
            {"Ctrl+Space", Qt::Key_Space, ctrl, " ", true},
            {"Tab", Qt::Key_Tab, none, "\t", false},
            {"Shift+Tab", Qt::Key_Backtab, shift, "", false},
            {"Delete", Qt::Key_Delete, none, "\x7f", false},
            {"Left", Qt::Key_Left, none, "", false},
            {"Up", Qt::Key_Up, none, "", false},
            {"Home", Qt::Key_Home, none, "", false},
            {"End", Qt::Key_End, none, "", false},
            {"PageDown", Qt::Key_PageDown, none, "", false},
            {"Insert", Qt::Key_Insert, none, "", false},
            {"F5", Qt::Key_F5, none, "", false},
            {"lone Shift", Qt::Key_Shift, shift, "", false},
            {"lone Ctrl", Qt::Key_Control, ctrl, "", false},
            {"Alt+letter", Qt::Key_S, alt, "s", false},
            {"Alt+Return", Qt::Key_Return, alt, "\r", false},
            {"Ctrl+digit", Qt::Key_1, ctrl, "1", false},
            {"Ctrl+Shift+Left", Qt::Key_Left, ctrl | shift, "", false},
            {"dead key", Qt::Key_Dead_Acute, none, "", false, false},
        };
        // A key can yield two rows because its text may differ by source. The null QString() in
        // the first makes Press() leave the text to Qt Test, and the second sends x11Text
        // literally.
        for (const Key &k : keys) {
            if (k.qtTestMakesIt)
                QTest::addRow("%s, as Qt Test makes it", k.name)
                    << k.key << k.modifiers << QString() << k.decodes;
            QTest::addRow("%s, as X11 sends it", k.name)
                << k.key << k.modifiers << k.x11Text << k.decodes;
        }
    }

    // A key decodes the text as it stood before it, and the field applies it
    // just as a plain field would.
    void keys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, decodes);

        // The reference field. It is not shown and gets its events directly, so it needs no focus;
        // it receives the same key and text as Edit1, and their states must then agree.
        QLineEdit plain;
        plain.setText(kModel);
        edit_->setText(kModel);
        edit_->setFocus();
        memo_->setPlainText(kUntouched);

        Press(key, modifiers, text);
        if (text.isNull())
            QTest::keyClick(&plain, Qt::Key(key), modifiers);
        else
            QTest::sendKeyEvent(QTest::Click, &plain, Qt::Key(key), text, modifiers);

        // The expected lines come from kModel although the field may have changed by now. After
        // Backspace the field holds "ST3500418" while the area still shows the lines of
        // "ST3500418A".
        QCOMPARE(memo_->toPlainText(), decodes ? Decoded(kModel) : kUntouched);
        QCOMPARE(edit_->text(), plain.text());
        QCOMPARE(edit_->cursorPosition(), plain.cursorPosition());
        // Tab and Shift+Tab move the focus out of Edit1, which may alter its selection, while the
        // plain field stands alone with nowhere to go. The selections are comparable only if the
        // focus stayed.
        if (edit_->hasFocus())
            QCOMPARE(edit_->selectedText(), plain.selectedText());
    }

    void typing_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The area lags one key behind: the last key, "S", decodes the ten characters already
        // there and is inserted afterwards.
        QTest::newRow("ST3500418AS typed shows ST3500418A")
            << ""
            << "ST3500418AS" << Decoded(QStringLiteral("ST3500418A"));
        QTest::newRow("Enter after ST3500418AS shows the \"as\" line")
            << "ST3500418AS"
            << "\r" << Decoded(QStringLiteral("ST3500418AS"));
        // The first Backspace decodes "ST3500418AS" and leaves "ST3500418A"; the second decodes
        // that and leaves "ST3500418". The area therefore shows the lines of "ST3500418A".
        QTest::newRow("two Backspaces show the text before the second")
            << "ST3500418AS"
            << "\b\b" << Decoded(QStringLiteral("ST3500418A"));
        QTest::newRow("Enter in an empty field empties the area") << ""
                                                                  << "\r"
                                                                  << "";
    }

    void typing()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // A precondition of the rows. If the two models decoded alike, the area could not tell
        // whether the text before or after a key was used.
        QVERIFY(Decoded(QStringLiteral("ST3500418A")) != Decoded(QStringLiteral("ST3500418AS")));
        edit_->setText(start);
        edit_->setFocus();
        memo_->setPlainText(kUntouched);
        QTest::keyClicks(edit_, typed);
        QCOMPARE(memo_->toPlainText(), shown);
    }

    void input_method_data()
    {
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<bool>("decodes");
        // The commit adds characters in one event without a key press. The area must show the
        // lines of the text without them, just as for a typed character.
        QTest::newRow("commit decodes first") << ""
                                              << "硬盘" << true;
        QTest::newRow("preedit alone does not decode") << "yingpan"
                                                       << "" << false;
    }

    void input_method()
    {
        QFETCH(QString, preedit);
        QFETCH(QString, commit);
        QFETCH(bool, decodes);
        edit_->setText(kModel);
        edit_->setFocus();
        memo_->setPlainText(kUntouched);
        // The attribute list is left empty because only the text matters here. The event is sent
        // directly, so its effect is complete when sendEvent returns.
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QApplication::sendEvent(edit_, &event);
        // Composition text is not part of text(), so in the preedit row, where commit is empty,
        // the field must still read kModel.
        QCOMPARE(edit_->text(), kModel + commit);
        QCOMPARE(memo_->toPlainText(), decodes ? Decoded(kModel) : kUntouched);
    }

    void paste_from_context_menu()
    {
        QApplication::clipboard()->setText(QStringLiteral("S"));
        edit_->setText(kModel);
        edit_->setFocus();
        memo_->setPlainText(kUntouched);
        // The caller owns the menu this returns; the unique_ptr frees it even when a check below
        // returns early.
        const std::unique_ptr<QMenu> menu(edit_->createStandardContextMenu());
        QAction *paste = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(u"&Paste")) // no translation is loaded
                paste = action;
        }
        QVERIFY(paste);
        paste->trigger();
        QCOMPARE(edit_->text(), kModel + u'S');
        // A paste from the menu changes the text without a character arriving, so the area keeps
        // what it had.
        QCOMPARE(memo_->toPlainText(), kUntouched);
    }

    void paste_keeps_first_line_only()
    {
        QApplication::clipboard()->setText(QStringLiteral("ST3500418AS\r\nWD5000AAKS\n"));
        edit_->clear();
        edit_->setFocus();
        edit_->paste();
        QCOMPARE(edit_->text(), QStringLiteral("ST3500418AS"));
        Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // A fixed count next to the comparisons with Decoded(): the field's single line decodes to
        // seven lines. blockCount() counts lines of text, so wrapping at the area's width does not
        // affect it.
        QCOMPARE(memo_->blockCount(), 7);
    }

    // Edit1 keeps one step of undo, as a native edit field does: a run of
    // typing or of deleting, a selection typed over, a paste of "WD". Each
    // step is a key named as QKeySequence names it, or "text" typed key by
    // key. These rows, not the soak, catch QLineEdit's whole history coming
    // back: over the soak's 10,000 keys it alone stays under the soak's limit.
    void undo_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("undone");      // after Ctrl+Z
        QTest::addColumn<QString>("selected");    // selected then
        QTest::addColumn<QString>("undoneTwice"); // after a second Ctrl+Z
        struct Row {
            const char *name;
            QStringList steps;
            QString undone, selected, undoneTwice;
        };
        // In the second row "ST35" loses its last character and "00" makes it "ST300"; Ctrl+Z
        // removes just the "00" and gives "ST3". The single step is then spent, so in each row a
        // second Ctrl+Z leaves the text as the first did.
        const Row rows[] = {
            {"Ctrl+Z takes back the run of typing", {"\"ST3500\""}, "", "", ""},
            {"after a deletion, Ctrl+Z takes back the typing that follows it only",
             {"\"ST35\"", "Backspace", "\"00\""},
             "ST3",
             "",
             "ST3"},
            {"after deleting, Ctrl+Z brings back what was deleted only",
             {"\"WD50\"", "Backspace", "Backspace"},
             "WD50",
             "",
             "WD50"},
            {"a selection typed over comes back selected, and no further",
             {"\"WD5000AAKS\"", "Ctrl+A", "\"ST\""},
             "WD5000AAKS",
             "WD5000AAKS",
             "WD5000AAKS"},
            {"a cursor key keeps the step for Ctrl+Z", {"\"ST3\"", "Left", "Home"}, "", "", ""},
            {"a paste is a step of its own", {"\"ST\"", "Ctrl+V"}, "ST", "", "ST"},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << row.steps << row.undone << row.selected << row.undoneTwice;
    }

    void undo()
    {
        QFETCH(QStringList, steps);
        // Puts in place what the "Ctrl+V" step pastes. It is set for each row, so no row depends
        // on what another test left on the clipboard.
        QApplication::clipboard()->setText(QStringLiteral("WD"));
        edit_->clear();
        edit_->setFocus();
        for (const QString &step : steps) {
            // The quotes mark text to type and are cut off: "ST" with its quotes is four
            // characters long, and mid(1, 2) leaves the two between them. Without the quotes a
            // step is looked up as a key name.
            if (step.startsWith(u'"')) {
                QTest::keyClicks(edit_, step.mid(1, step.size() - 2));
            } else {
                const QKeyCombination key = QKeySequence(step)[0];
                // A misspelt key name is caught here; it would otherwise be sent as an unknown key
                // and make the row test something else.
                QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(step));
                QTest::keyClick(edit_, key.key(), key.keyboardModifiers());
            }
        }
        QTest::keyClick(edit_, Qt::Key_Z, Qt::ControlModifier);
        QFETCH(QString, undone);
        QCOMPARE(edit_->text(), undone);
        QFETCH(QString, selected);
        QCOMPARE(edit_->selectedText(), selected);
        QTest::keyClick(edit_, Qt::Key_Z, Qt::ControlModifier);
        QFETCH(QString, undoneTwice);
        QCOMPARE(edit_->text(), undoneTwice);
    }

    void result_lines_show_at_once()
    {
        edit_->setText(QStringLiteral("WD5000AAKS"));
        edit_->setFocus();
        memo_->setPlainText(kUntouched);
        // The area is read right after this key, with no wait in between, so the decoding has to
        // be finished within the key's own handling.
        Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCOMPARE(memo_->toPlainText(), Decoded(QStringLiteral("WD5000AAKS")));
        QCOMPARE(memo_->blockCount(), 4);
    }

    // The window with the program's own title bar, used where Qt would draw
    // one with maximise: nothing a user or the compositor does changes its
    // size.
    void titled_window_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("double click on the title bar") << "double click";
        QTest::newRow("maximise request") << "maximise";
        QTest::newRow("full-screen request") << "full screen";
    }

    void titled_window()
    {
        // Uses a window of its own beside the one from init(). The form is declared first, so it
        // is destroyed after the titled window built around it.
        TForm1 form;
        TitledWindow titled(form);
        WindowStatePolicy::Apply(titled);
        titled.show();
        QVERIFY(QTest::qWaitForWindowExposed(&titled));
        // Measured from the shown window because the title bar adds to the form's size; the form
        // itself must keep the described 501 by 442.
        const QSize size = titled.size();
        QCOMPARE(form.size(), QSize(form::Form1.clientWidth, form::Form1.clientHeight));
        QCOMPARE(titled.minimumSize(), size);
        QCOMPARE(titled.maximumSize(), size);
        QCOMPARE(titled.windowTitle(), QStringLiteral("Tracklore"));

        QFETCH(QString, request);
        auto *bar = titled.findChild<TitleBar *>();
        QVERIFY(bar);
        if (request == u"double click")
            QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->rect().center());
        else
            titled.setWindowState(request == u"maximise" ? Qt::WindowMaximized
                                                         : Qt::WindowFullScreen);
        // Lets any queued state change and its undoing run before the checks, which look at the
        // settled result.
        QCoreApplication::processEvents();
        QCOMPARE(titled.windowState(), Qt::WindowNoState);
        QCOMPARE(titled.size(), size);
        QCOMPARE(form.size(), QSize(form::Form1.clientWidth, form::Form1.clientHeight));
    }

    // The minimise and close marks are drawn for the bar's palette and the
    // screen's scale as they are at each paint, not as they were when the
    // bar was made.
    void title_bar_marks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("minimise") << QStringLiteral("最小化");
        QTest::newRow("close") << QStringLiteral("关闭");
    }

    void title_bar_marks()
    {
        QFETCH(QString, button);
        TForm1 form;
        TitledWindow titled(form);
        titled.show();
        QVERIFY(QTest::qWaitForWindowExposed(&titled));
        auto *bar = titled.findChild<TitleBar *>();
        QVERIFY(bar);
        QToolButton *mark = nullptr;
        for (auto *candidate : bar->findChildren<QToolButton *>()) {
            // The buttons are told apart by the name a screen reader gets, so changing that name
            // also means changing the rows.
            if (candidate->accessibleName() == button)
                mark = candidate;
        }
        QVERIFY(mark);
        const QColor ink(200, 0, 0);
        // A pixel of the mark, in the ink, all but fully covered.
        const auto inked = [&ink](const QImage &image) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() > 200 && qAbs(pixel.red() - ink.red()) < 40 &&
                        pixel.green() < 60 && pixel.blue() < 60)
                        return true;
                }
            }
            return false;
        };
        // No ink may be found before the palette changes; otherwise a button that is red for some
        // other reason would make the next check pass.
        QVERIFY(!inked(mark->grab().toImage()));

        QPalette palette = bar->palette();
        palette.setColor(QPalette::WindowText, ink);
        bar->setPalette(palette);
        QVERIFY2(inked(mark->grab().toImage()), "the mark keeps the colour it was first drawn in");

        // On a screen at twice the scale, as after a move to one.
        const QSize size = mark->iconSize();
        // Asks the icon itself for a pixmap at twice the scale, with no such screen needed. An
        // icon size of 16 by 16 must give 32 by 32 device pixels, drawn and not blank.
        const QPixmap twice = mark->icon().pixmap(size, 2.0);
        QCOMPARE(twice.size(), size * 2);
        QCOMPARE(twice.devicePixelRatio(), 2.0);
        QVERIFY(inked(twice.toImage()));
    }

    // The link's colour in a palette set while the window runs, read from
    // its pixels: the one farthest from the face, as the underline is drawn
    // in it whole and the glyphs' edges blend it with the face.
    void link_colour_data()
    {
        QTest::addColumn<QColor>("face");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("link");
        QTest::addColumn<QColor>("drawn");
        QTest::newRow("Fusion's blue reads and is kept")
            << QColor(0xef, 0xef, 0xef) << QColor(0, 0, 0) << QColor(0, 0, 0xff)
            << QColor(0, 0, 0xff);
        // The expected colour lies two fifths of the way from the link to the white text: for red
        // 9 + 0.4 × 246 = 107.4, drawn as 107; green and blue follow likewise.
        QTest::newRow("qt6ct darker's link lightened towards the white text")
            << QColor(0x42, 0x42, 0x45) << QColor(0xff, 0xff, 0xff) << QColor(0x09, 0x86, 0xd3)
            << QColor(107, 182, 229);
        // Here the expected colour is half-way from the link to the black text, 224 to 112.
        QTest::newRow("a light grey link darkened towards the black text")
            << QColor(245, 245, 245) << QColor(0, 0, 0) << QColor(224, 224, 224)
            << QColor(112, 112, 112);
        QTest::newRow("high contrast white on black kept")
            << QColor(0, 0, 0) << QColor(255, 255, 255) << QColor(255, 255, 0)
            << QColor(255, 255, 0);
    }

    void link_colour()
    {
        QFETCH(QColor, face);
        QFETCH(QColor, text);
        QFETCH(QColor, link);
        QFETCH(QColor, drawn);
        // The palette belongs to the application and outlives this row. Restoring it in a
        // destructor works even when a failed comparison returns early.
        struct PaletteKept {
            QPalette palette = QApplication::palette();
            ~PaletteKept() { QApplication::setPalette(palette); }
        } kept;
        QPalette scheme = kept.palette;
        scheme.setColor(QPalette::Button, face);
        scheme.setColor(QPalette::Window, face);
        scheme.setColor(QPalette::WindowText, text);
        scheme.setColor(QPalette::Link, link);
        // A colour that appears nowhere else in the rows, so a link drawn as visited after the
        // click would stand out in the second reading.
        scheme.setColor(QPalette::LinkVisited, Qt::magenta);
        QApplication::setPalette(scheme);
        QCoreApplication::processEvents(); // the widgets are told of it by posted events

        const auto ink = [&] {
            // Grabs the status bar over the link's rectangle and not the label alone, so that the
            // face behind the text is in the picture. The geometry is already in the bar's
            // coordinates.
            const QImage shot = statusBar_->grab(link_->geometry()).toImage();
            QColor farthest = face;
            // Starts below zero so that the first pixel is taken even at distance 0. The distances
            // are squared, at most 3 × 255 × 255 = 195,075, so they fit an int and need no root.
            int most = -1;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    const int d = (c.red() - face.red()) * (c.red() - face.red()) +
                                  (c.green() - face.green()) * (c.green() - face.green()) +
                                  (c.blue() - face.blue()) * (c.blue() - face.blue());
                    if (d > most) {
                        most = d;
                        farthest = c;
                    }
                }
            return farthest.rgb();
        };
        QCOMPARE(QColor(ink()), drawn);
        // A corner pixel away from the text confirms that the bar itself took the new face, the
        // colour the distances above are measured from.
        QCOMPARE(QColor::fromRgb(statusBar_->grab(QRect(0, 0, 4, 4)).toImage().pixel(1, 1)), face);

        // Followed, it keeps its colour: a label has no visited one.
        const QUrl address(ToQString(kWebsiteUrl));
        Opener opener;
        QDesktopServices::setUrlHandler(address.scheme(), &opener, "open");
        QTest::mouseClick(link_, Qt::LeftButton, {}, link_->rect().center());
        // Removed before any check can return, because the handler is a local object and Qt must
        // not keep a pointer to it.
        QDesktopServices::unsetUrlHandler(address.scheme());
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(QColor(ink()), drawn);
    }

    void link_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("opens");
        QTest::newRow("left click opens") << "click" << 1;
        QTest::newRow("double-click opens once") << "double-click" << 1;
        QTest::newRow("right click does not open") << "right click" << 0;
        QTest::newRow("release off the link does not open") << "release outside" << 0;
    }

    void link()
    {
        QFETCH(QString, gesture);
        QFETCH(int, opens);
        const QUrl address(ToQString(kWebsiteUrl));
        QVERIFY(address.isValid());
        Opener opener;
        QDesktopServices::setUrlHandler(address.scheme(), &opener, "open");
        const QPoint inside = link_->rect().center();
        if (gesture == u"click") {
            QTest::mouseClick(link_, Qt::LeftButton, {}, inside);
        } else if (gesture == u"double-click") {
            // The full sequence of a double click: a click, then the double-click event in place
            // of the second press, then its release. Both releases fall inside the link, yet it
            // may open just once.
            QTest::mouseClick(link_, Qt::LeftButton, {}, inside);
            QTest::mouseDClick(link_, Qt::LeftButton, {}, inside);
            QTest::mouseRelease(link_, Qt::LeftButton, {}, inside);
        } else if (gesture == u"right click") {
            QTest::mouseClick(link_, Qt::RightButton, {}, inside);
        } else {
            QTest::mousePress(link_, Qt::LeftButton, {}, inside);
            // The release point lies 20 pixels beyond the link's lower right corner, so a press
            // inside followed by dragging off must cancel the click.
            QTest::mouseRelease(link_, Qt::LeftButton, {},
                                link_->rect().bottomRight() + QPoint(20, 20));
        }
        QDesktopServices::unsetUrlHandler(address.scheme());
        // Builds a list of opens copies of the address, empty for 0, so one comparison checks both
        // how often the link opened and what it opened.
        QCOMPARE(opener.opened, QList<QUrl>(opens, address));
    }
};

// Creates the QApplication that widgets, fonts and the clipboard need before any slot runs, and
// then calls the test slots in the order they are declared.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
