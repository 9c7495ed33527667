#pragma once

#include <QClipboard>
#include <QObject>

#include <memory>

class QMimeData;

namespace tracklore {

// Frees what the program last put on the clipboard or the primary selection
// once the desktop no longer holds it. Qt's Wayland plugin before 6.5.2 frees
// none of it: every selection made in a field (Ctrl+A, Shift+arrows, the
// mouse) and every copy left its text behind, about 330 bytes each.
class ClipboardDataOwner final : public QObject {
  public:
    explicit ClipboardDataOwner(QClipboard &clipboard);
    ~ClipboardDataOwner() override;

    // Whether this program's Qt needs one: its Wayland plugin before 6.5.2.
    static bool Needed();

  private:
    void Changed(QClipboard::Mode mode);

    QClipboard &clipboard_;
    // What the program holds on the clipboard and on the primary selection.
    std::unique_ptr<QMimeData> clipboardData_;
    std::unique_ptr<QMimeData> selectionData_;
};

} // namespace tracklore
