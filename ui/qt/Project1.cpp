#include "Unit1.h"

#include <QApplication>
#include <QString>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(TRACKLORE_VERSION));
    // Ties the windows to the desktop file and its icon where the desktop
    // matches them by name (Wayland).
    QApplication::setDesktopFileName(QStringLiteral("org.tracklore.Tracklore"));

    tracklore::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
