#include "Unit1.h"
#include "clipboard_data_owner.h"
#include "no_qt_decorations.h"
#include "title_bar.h"
#include "window_state_policy.h"

#include <QApplication>
#include <QClipboard>
#include <QString>
#include <QWidget>

#include <optional>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(TRACKLORE_VERSION));
    // Ties the windows to the desktop file and its icon where the desktop
    // matches them by name (Wayland).
    QApplication::setDesktopFileName(QStringLiteral("org.tracklore.Tracklore"));

    tracklore::ClipboardDataOwner::Watch(*QApplication::clipboard());

    tracklore::TForm1 Form1;
    // Qt's own title bar would offer maximise: the window draws the one the
    // form asks for instead.
    std::optional<tracklore::TitledWindow> titled;
    if (tracklore::QtWouldDrawTitleBar())
        titled.emplace(Form1);
    QWidget &window = titled ? static_cast<QWidget &>(*titled) : Form1;
    tracklore::WindowStatePolicy::Apply(window);
    {
        const tracklore::NoQtDecorations noQtDecorations;
        window.show();
    }
    return QApplication::exec();
}
