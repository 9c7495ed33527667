/*
 * Turns mouse and screen-reader input on a label into one signal, clicked(). A left press arms the
 * label and a release inside it emits; a screen reader's press action emits directly, without
 * touching pressed_. The first label built registers the accessibility factory.
 */
#include "link_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QString>
#include <QStringList>

namespace tracklore {

namespace {

// A screen reader announces a QLabel as plain text; this one is a link, and
// can be followed from the screen reader as by a click.
class LinkLabelAccessible final : public QAccessibleWidget {
  public:
    explicit LinkLabelAccessible(LinkLabel *label) : QAccessibleWidget(label, QAccessible::Link) {}

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            Q_EMIT static_cast<LinkLabel *>(widget())->clicked();
    }
};

QAccessibleInterface *LinkLabelAccessibleFactory(const QString &, QObject *object)
{
    if (auto *label = qobject_cast<LinkLabel *>(object))
        return new LinkLabelAccessible(label);
    // Null leaves other objects to Qt's remaining factories.
    return nullptr;
}

} // namespace

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(LinkLabelAccessibleFactory);
        return true;
    }();
    static_cast<void>(factoryInstalled);
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    event->accept();
}

void LinkLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends press, release, double-click, release. QWidget's default handles the third as a
    // press, which would let the last release emit a second time.
    pressed_ = false;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        // Qt keeps sending the mouse to the pressed widget, so the release may land outside; that
        // cancels the click.
        if (rect().contains(event->position().toPoint()))
            Q_EMIT clicked();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

} // namespace tracklore
