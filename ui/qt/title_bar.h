#pragma once

#include <QWidget>

class QEvent;
class QMenu;
class QMouseEvent;

namespace tracklore {

// Whether Qt would draw the window's title bar itself: on Wayland, where the
// compositor offers no server-side decorations (weston, GNOME's mutter).
// Qt 6's own title bar there always offers minimise, maximise and close,
// whatever the window's flags and fixed size say.
bool QtWouldDrawTitleBar();

// The title bar a fixed-size form asks for, drawn by the program: the icon,
// which opens the system menu, the caption, minimise and close. There is no
// maximise, and a double click leaves the window as it is. (A decoration
// plugin of our own would need Qt's private QtWaylandClient headers, which
// Debian does not ship.)
class TitleBar final : public QWidget {
    // A type of its own to Qt, so that tests can find it (Qt 6.8 insists).
    Q_OBJECT

  public:
    explicit TitleBar(QWidget &window);

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

  private:
    QMenu *systemMenu_;
};

// A fixed-size form with the program's own title bar above it, as one
// undecorated window. The form keeps its client area; the window is the
// title bar's height taller. Whoever owns the form keeps it: it is handed
// back when this window goes.
class TitledWindow final : public QWidget {
    Q_OBJECT

  public:
    explicit TitledWindow(QWidget &form);
    ~TitledWindow() override;

  private:
    QWidget &form_;
};

} // namespace tracklore
