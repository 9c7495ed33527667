#pragma once

#include <QLabel>

class QMouseEvent;

namespace tracklore {

// A label that reports a left click: pressed and released over it. The second
// press of a double-click does not count, so a double-click is one click.
class LinkLabel final : public QLabel {
    Q_OBJECT

  public:
    explicit LinkLabel(QWidget *parent = nullptr);

  Q_SIGNALS:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    bool pressed_ = false;
};

} // namespace tracklore
