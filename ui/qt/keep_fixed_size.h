#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace tracklore {

// Puts a fixed-size window back at its size when the window system resizes
// it anyway. From Qt 6.7 on, Qt's wayland plugin takes whatever size the
// compositor configures, past the maximum the window told it: a tiling
// layout, full screen, the compositor's own resize. The window then answers
// with its own size, as xdg-shell lets a client do, and the compositor
// centres or pads it. The window owns it.
class KeepFixedSize final : public QObject {
  public:
    explicit KeepFixedSize(QWidget &window);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void Restore();

    QWidget &window_;
};

} // namespace tracklore
