#include "Unit1.h"
#include "clipboard_data_owner.h"
#include "keep_fixed_size.h"
#include "title_bar.h"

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

    if (tracklore::ClipboardDataOwner::Needed())
        new tracklore::ClipboardDataOwner(*QApplication::clipboard()); // the clipboard owns it

    tracklore::TForm1 Form1;
    // Qt's own title bar would offer maximise: the window draws the one the
    // form asks for instead.
    std::optional<tracklore::TitledWindow> titled;
    if (tracklore::QtWouldDrawTitleBar())
        titled.emplace(Form1);
    QWidget &window = titled ? static_cast<QWidget &>(*titled) : Form1;
    new tracklore::KeepFixedSize(window); // the window owns it
    window.show();
    return QApplication::exec();
}
