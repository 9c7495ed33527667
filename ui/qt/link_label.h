#pragma once

#include <QLabel>

class QMouseEvent;
class QPaintEvent;

namespace tracklore {

// A label that reports a left click: pressed and released over it. The second
// press of a double-click does not count, so a double-click is one click.
// Its text is drawn in its foreground role's colour where that reads on its
// background role's, and otherwise in the nearest colour towards the
// palette's WindowText that does; chosen at each paint, so it follows a
// change of palette as the roles do.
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
    void paintEvent(QPaintEvent *event) override;

  private:
    bool pressed_ = false;
};

} // namespace tracklore
