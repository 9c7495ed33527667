#include "clipboard_data_owner.h"

#include <QMimeData>

#include <utility>

namespace tracklore {

void ClipboardDataOwner::Watch(QClipboard &clipboard)
{
    auto *owner = new ClipboardDataOwner(clipboard, [&clipboard](QClipboard::Mode mode) {
        const bool owned =
            mode == QClipboard::Clipboard ? clipboard.ownsClipboard() : clipboard.ownsSelection();
        // While the program holds it, mimeData() is the data it handed Qt;
        // else it is another program's offer, which Qt frees itself.
        return owned ? clipboard.mimeData(mode) : nullptr;
    });
    connect(&clipboard, &QClipboard::changed, owner, &ClipboardDataOwner::Changed);
}

ClipboardDataOwner::ClipboardDataOwner(QObject &owner, Held held)
    : QObject(&owner), held_(std::move(held))
{
}

void ClipboardDataOwner::Changed(QClipboard::Mode mode)
{
    if (mode != QClipboard::Clipboard && mode != QClipboard::Selection)
        return;
    QPointer<QMimeData> &earlier =
        mode == QClipboard::Clipboard ? clipboardData_ : selectionData_;
    const QPointer<QMimeData> &otherMode =
        mode == QClipboard::Clipboard ? selectionData_ : clipboardData_;
    auto *now = const_cast<QMimeData *>(held_(mode));
    if (now == nullptr || now == earlier)
        return;
    // The program's next data has replaced the earlier one, which the plugin
    // no longer refers to. A plugin that frees what it drops has freed it by
    // now, and the pointer reads null.
    if (earlier != nullptr && earlier != otherMode)
        delete earlier.data();
    earlier = now;
}

} // namespace tracklore
