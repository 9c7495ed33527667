// Key-to-lines-shown: from a real X key press to the result area repainted
// and put on screen, for the Tracklore window or the bare Qt window.
//
//   key_latency <tracklore|bare> [key presses, 2000 by default]
//
// The window is created in this process and shown on the X server in
// DISPLAY. Each key goes in through the XTEST extension on a connection of
// its own, so it travels the whole road of a typed key: X server, Qt's xcb
// event reader, the field's key handler (for Tracklore the decode run), the
// result area's update, its repaint, and the flush of the window's backing
// store to the server. The clock starts just before the key is sent; it
// stops when the event loop comes back after the paint event of the result
// area's viewport has returned, that is after the flush that carried it.
// Keys alternate between typing a lower-case Seagate model and deleting it
// with Backspace, so that every key changes the result area. The first 100
// keys are not counted. Prints the median and the 99th percentile in
// microseconds.

#include "Unit1.h"
#include "bare_form.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Sees every event that Qt delivers: when the key reaches the field, and when
// the result area's viewport has been painted. After the paint it lets the
// event loop finish what it is doing (the flush) and then stops it.
class WatchingApplication final : public QApplication {
  public:
    using QApplication::QApplication;

    QObject *field = nullptr;
    QWidget *viewport = nullptr;
    QEventLoop *waiting = nullptr;
    Clock::time_point keyArrived, keyHandled, paintStarted, painted, shown;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const auto type = event->type();
        if (receiver == field && type == QEvent::KeyPress)
            keyArrived = Clock::now();
        const bool isPaint = receiver == viewport && type == QEvent::Paint;
        if (isPaint && waiting)
            paintStarted = Clock::now();
        const bool result = QApplication::notify(receiver, event);
        if (receiver == field && type == QEvent::KeyPress)
            keyHandled = Clock::now();
        if (isPaint && waiting) {
            painted = Clock::now();
            QEventLoop *loop = waiting;
            waiting = nullptr;
            QTimer::singleShot(0, loop, [this, loop] {
                shown = Clock::now();
                loop->exit(0);
            });
        }
        return result;
    }
};

// Keys sent through XTEST, by keysym.
class FakeKeyboard {
  public:
    FakeKeyboard() : conn_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(conn_))
            Die("cannot open the display");
        const xcb_setup_t *setup = xcb_get_setup(conn_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        minKeycode_ = setup->min_keycode;
        const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> mapping(
            xcb_get_keyboard_mapping_reply(
                conn_, xcb_get_keyboard_mapping(conn_, setup->min_keycode, count), nullptr),
            &free);
        if (!mapping)
            Die("no keyboard mapping");
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        perKeycode_ = mapping->keysyms_per_keycode;
        syms_.assign(syms, syms + count * perKeycode_);
    }
    ~FakeKeyboard() { xcb_disconnect(conn_); }
    FakeKeyboard(const FakeKeyboard &) = delete;
    FakeKeyboard &operator=(const FakeKeyboard &) = delete;

    // The keycode whose first, unshifted keysym is `keysym`.
    uint8_t Keycode(xcb_keysym_t keysym) const
    {
        for (std::size_t i = 0; i < syms_.size(); i += perKeycode_)
            if (syms_[i] == keysym)
                return static_cast<uint8_t>(minKeycode_ + i / perKeycode_);
        Die("a key is missing from the keyboard map");
    }

    void Focus(xcb_window_t window)
    {
        xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        Sync();
    }
    void Press(uint8_t keycode) { Send(XCB_KEY_PRESS, keycode); }
    void Release(uint8_t keycode) { Send(XCB_KEY_RELEASE, keycode); }

    [[noreturn]] static void Die(const char *what)
    {
        std::fprintf(stderr, "key_latency: %s\n", what);
        std::exit(1);
    }

  private:
    void Send(uint8_t type, uint8_t keycode)
    {
        xcb_test_fake_input(conn_, type, keycode, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_flush(conn_);
    }
    void Sync() { free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }

    xcb_connection_t *conn_;
    xcb_window_t root_ = 0;
    uint8_t minKeycode_ = 0;
    std::size_t perKeycode_ = 1;
    std::vector<xcb_keysym_t> syms_;
};

constexpr xcb_keysym_t kBackSpace = 0xff08;

// Runs the event loop for `ms` milliseconds.
void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(0); });
    loop.exec();
}

double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Figures {
    std::vector<double> total, toField, handling, toPaint, painting, flushing;
};

} // namespace

int main(int argc, char **argv)
{
    const std::string which = argc > 1 ? argv[1] : "";
    const int keys = argc > 2 ? std::atoi(argv[2]) : 2000;
    if ((which != "tracklore" && which != "bare") || keys < 1) {
        std::fputs("usage: key_latency <tracklore|bare> [key presses]\n", stderr);
        return 2;
    }

    WatchingApplication app(argc, argv);
    std::unique_ptr<QWidget> form;
    QLineEdit *edit = nullptr;
    QPlainTextEdit *memo = nullptr;
    if (which == "tracklore") {
        form = std::make_unique<tracklore::TForm1>();
        edit = form->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        memo = form->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    } else {
        auto bare = std::make_unique<BareForm>();
        edit = bare->edit();
        memo = bare->memo();
        form = std::move(bare);
    }
    if (!edit || !memo)
        FakeKeyboard::Die("the window has no Edit1 or Memo1");
    app.field = edit;
    app.viewport = memo->viewport();

    form->show();
    for (int i = 0; i < 100 && !(form->windowHandle() && form->windowHandle()->isExposed()); ++i)
        Spin(100);
    if (!form->windowHandle()->isExposed())
        FakeKeyboard::Die("the window was never exposed");
    edit->setFocus();
    FakeKeyboard keyboard;
    keyboard.Focus(static_cast<xcb_window_t>(form->winId()));
    Spin(200);

    const std::string model = "st3500418as";
    std::vector<uint8_t> sequence;
    for (char c : model)
        sequence.push_back(keyboard.Keycode(static_cast<unsigned char>(c)));
    const uint8_t backspace = keyboard.Keycode(kBackSpace);
    // "st3" stays, so that every key decodes a Seagate model of some length.
    for (std::size_t i = 3; i < model.size(); ++i)
        sequence.push_back(backspace);

    constexpr int kWarmUp = 100;
    Figures figures;
    int missed = 0;
    for (int i = 0; i < kWarmUp + keys; ++i) {
        // The first round types the whole model; later rounds start after "st3".
        const std::size_t index =
            i < static_cast<int>(sequence.size())
                ? static_cast<std::size_t>(i)
                : 3 + static_cast<std::size_t>(i - static_cast<int>(sequence.size())) %
                          (sequence.size() - 3);
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, [&loop] { loop.exit(1); });
        app.waiting = &loop;
        const auto start = Clock::now();
        keyboard.Press(sequence[index]);
        const bool shown = loop.exec() == 0;
        app.waiting = nullptr;
        keyboard.Release(sequence[index]);
        Spin(2);
        if (!shown) {
            ++missed;
            continue;
        }
        if (i >= kWarmUp) {
            figures.total.push_back(Micros(app.shown - start));
            figures.toField.push_back(Micros(app.keyArrived - start));
            figures.handling.push_back(Micros(app.keyHandled - app.keyArrived));
            figures.toPaint.push_back(Micros(app.paintStarted - app.keyHandled));
            figures.painting.push_back(Micros(app.painted - app.paintStarted));
            figures.flushing.push_back(Micros(app.shown - app.painted));
        }
    }
    if (figures.total.empty())
        FakeKeyboard::Die("the result area was never repainted");
    auto at = [](std::vector<double> values, double q) {
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1,
                               static_cast<std::size_t>(q * static_cast<double>(values.size())))];
    };
    // The stages, by their medians: the key travelling to the field, the
    // field's key handling (for Tracklore the decode run and the result
    // area's new lines), the wait for the repaint, the repaint of the result
    // area, the rest of the frame and its flush.
    std::printf("%s p50_us=%.0f p99_us=%.0f to_field_us=%.0f handling_us=%.0f to_paint_us=%.0f "
                "painting_us=%.0f flushing_us=%.0f keys=%zu missed=%d\n",
                which.c_str(), at(figures.total, 0.50), at(figures.total, 0.99),
                at(figures.toField, 0.50), at(figures.handling, 0.50), at(figures.toPaint, 0.50),
                at(figures.painting, 0.50), at(figures.flushing, 0.50), figures.total.size(),
                missed);
    return 0;
}
