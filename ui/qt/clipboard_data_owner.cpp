#include "clipboard_data_owner.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMimeData>
#include <QVersionNumber>

namespace tracklore {

ClipboardDataOwner::ClipboardDataOwner(QClipboard &clipboard)
    : QObject(&clipboard), clipboard_(clipboard)
{
    // The plugin tells of every change, the program's own and the desktop's.
    connect(&clipboard, &QClipboard::changed, this, &ClipboardDataOwner::Changed);
}

ClipboardDataOwner::~ClipboardDataOwner() = default;

bool ClipboardDataOwner::Needed()
{
    // The plugin's own fix ("Client: Manage QMimeData lifecycle") frees them
    // itself from 6.5.2 on; freeing them here as well would free them twice.
    return QGuiApplication::platformName().startsWith(u"wayland") &&
           QLibraryInfo::version() < QVersionNumber(6, 5, 2);
}

void ClipboardDataOwner::Changed(QClipboard::Mode mode)
{
    std::unique_ptr<QMimeData> *held = nullptr;
    bool owned = false;
    switch (mode) {
    case QClipboard::Clipboard:
        held = &clipboardData_;
        owned = clipboard_.ownsClipboard();
        break;
    case QClipboard::Selection:
        held = &selectionData_;
        owned = clipboard_.ownsSelection();
        break;
    case QClipboard::FindBuffer:
        return;
    }
    // While the program holds it, mimeData() is the data it handed Qt; else
    // it is another program's offer, which Qt frees itself.
    auto *now = owned ? const_cast<QMimeData *>(clipboard_.mimeData(mode)) : nullptr;
    // The plugin dropped the earlier data's source (replaced, or cancelled as
    // another program took over): nothing refers to that data any more.
    if (now != held->get())
        held->reset(now);
}

} // namespace tracklore
