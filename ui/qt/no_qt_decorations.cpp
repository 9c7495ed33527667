#include "no_qt_decorations.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

namespace tracklore {

namespace {

constexpr char kVariable[] = "QT_WAYLAND_DISABLE_WINDOWDECORATION";

} // namespace

NoQtDecorations::NoQtDecorations()
{
    // "wayland", or one of its variants such as "wayland-egl".
    if (QGuiApplication::platformName().startsWith(u"wayland") &&
        !qEnvironmentVariableIsSet(kVariable))
        set_ = qputenv(kVariable, "1");
}

NoQtDecorations::~NoQtDecorations()
{
    if (set_)
        qunsetenv(kVariable);
}

} // namespace tracklore
