#include "keep_fixed_size.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace tracklore {

KeepFixedSize::KeepFixedSize(QWidget &window) : QObject(&window), window_(window)
{
    window_.installEventFilter(this);
}

bool KeepFixedSize::eventFilter(QObject *watched, QEvent *event)
{
    // Once the resize has been handled: a resize from within it would be
    // undone by the rest of it.
    if (watched == &window_ && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &KeepFixedSize::Restore, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void KeepFixedSize::Restore()
{
    const QSize fixed = window_.minimumSize();
    if (fixed == window_.maximumSize() && window_.size() != fixed)
        window_.resize(fixed);
}

} // namespace tracklore
