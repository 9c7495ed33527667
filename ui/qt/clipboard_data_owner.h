#pragma once

#include <QClipboard>
#include <QObject>
#include <QPointer>

#include <functional>

class QMimeData;

namespace tracklore {

// Frees what the program put on the clipboard or the primary selection once
// the platform plugin has dropped it and not freed it itself. Qt's wayland
// plugin before "Client: Manage QMimeData lifecycle" (qt6-wayland 6.5.2;
// Debian 12 has 6.4.2) frees none of it: every selection made in a field
// (Ctrl+A, Shift+arrows, the mouse) and every copy left its text behind,
// about 330 bytes each. A plugin with that fix, as xcb always did, frees the
// earlier data itself when the program hands it the next.
//
// Which kind a plugin is, is read from what it does, not from a version
// (the fix is in qt6-wayland, whose version QtCore does not know, and a
// distribution may backport it): the data is watched, not owned, and when
// the program's next data replaces it, data still alive then is data the
// plugin has dropped without freeing. Data another program's selection
// pushed aside is left alone: a plugin with the fix still holds it, to free
// it at the next. So nothing is ever freed twice, and at most one earlier
// data per mode waits for the next.
class ClipboardDataOwner final : public QObject {
  public:
    // The program's own data on the clipboard in `mode`, or null while
    // another program holds it.
    using Held = std::function<const QMimeData *(QClipboard::Mode mode)>;

    // Watches the application's clipboard; the clipboard owns it.
    static void Watch(QClipboard &clipboard);

    // `changed` is told of every change, the program's own and the
    // desktop's. It belongs to `owner`.
    ClipboardDataOwner(QObject &owner, Held held);

    void Changed(QClipboard::Mode mode);

  private:
    Held held_;
    // What the program last put on the clipboard and on the selection.
    QPointer<QMimeData> clipboardData_;
    QPointer<QMimeData> selectionData_;
};

} // namespace tracklore
