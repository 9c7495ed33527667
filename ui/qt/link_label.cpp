/*
 * Makes a label act as a link that mouse and screen reader can follow. The mouse handlers share
 * pressed_: a left press sets it, and a left release inside the label emits clicked() only while
 * it is set. The accessible action emits the same signal without touching that flag. Painting
 * works out a readable text colour afresh each time.
 */
#include "link_label.h"

#include "text_contrast.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>

#include <cstdint>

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
    return nullptr;
}

contrast::Rgb ToRgb(const QColor &colour)
{
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

} // namespace

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    // The initialiser of a static runs once, with the first label, so later labels do not install
    // the factory again.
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
    // Qt sends press, release, double-click, release. QWidget's default handler would call
    // mousePressEvent and set the flag, so the last release would emit a second time.
    pressed_ = false;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        // The release arrives here even after the pointer was dragged off the label; that ends the
        // press without a click.
        if (rect().contains(event->position().toPoint()))
            Q_EMIT clicked();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent *)
{
    // As QLabel draws plain text, but for the colour.
    QStyleOption option;
    option.initFrom(this);
    QPalette &palette = option.palette;
    const contrast::Rgb readable = contrast::ReadableOn(ToRgb(palette.color(foregroundRole())),
                                                        ToRgb(palette.color(backgroundRole())),
                                                        ToRgb(palette.color(QPalette::WindowText)));
    // Only the option's copy changes. Setting the widget's own palette would cause another repaint
    // and make the adjusted colour the next starting point.
    palette.setColor(palette.currentColorGroup(), foregroundRole(),
                     QColor(readable.red, readable.green, readable.blue));
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(),
                          static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette, isEnabled(), text(), foregroundRole());
}

} // namespace tracklore
