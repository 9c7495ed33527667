// ClipboardDataOwner against stand-ins for the two kinds of platform
// clipboard: one that frees the data the program hands it once the next
// replaces it (xcb, and Qt's wayland plugin with "Client: Manage QMimeData
// lifecycle"), and one that drops it without freeing it (the wayland plugin
// of Qt 6.4). Under AddressSanitizer a double free or a use after free ends
// the run; the count of live data tells what was left behind.

#include "clipboard_data_owner.h"

#include <QClipboard>
#include <QMimeData>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <array>
#include <cstddef>
#include <memory>

using namespace tracklore;

namespace {

// Data that counts how many of its kind are alive.
class CountedData final : public QMimeData {
  public:
    explicit CountedData(const QString &text)
    {
        ++live;
        setText(text);
    }
    ~CountedData() override { --live; }

    static inline int live = 0;
};

// Stands in for a platform clipboard, as QClipboard shows it to the program.
class Clipboard final : public QObject {
    Q_OBJECT

  public:
    explicit Clipboard(bool freesWhatItDrops) : freesWhatItDrops_(freesWhatItDrops) {}

    ~Clipboard() override
    {
        // Either kind lets go of what it still offers; the 6.4 plugin leaks
        // it, which would only hide a leak of the program's here.
        const std::size_t selection = Index(QClipboard::Selection);
        const std::size_t clipboard = Index(QClipboard::Clipboard);
        if (data_[clipboard] != data_[selection])
            delete data_[clipboard];
        delete data_[selection];
    }

    // The program hands it data, as QClipboard::setText and setMimeData do.
    void Set(QClipboard::Mode mode, QMimeData *data)
    {
        const std::size_t i = Index(mode);
        if (freesWhatItDrops_ && data_[i] != nullptr && data_[0] != data_[1])
            delete data_[i];
        data_[i] = data;
        owned_[i] = data != nullptr;
        Q_EMIT changed(mode);
    }

    // Another program takes the selection over.
    void Cancel(QClipboard::Mode mode)
    {
        const std::size_t i = Index(mode);
        owned_[i] = false;
        // The fixed plugin keeps the data to free at the next; 6.4's forgets it.
        if (!freesWhatItDrops_)
            data_[i] = nullptr;
        Q_EMIT changed(mode);
    }

    // What the program holds there, as QClipboard::mimeData() gives it.
    const QMimeData *Held(QClipboard::Mode mode) const
    {
        const std::size_t i = Index(mode);
        return owned_[i] ? data_[i] : nullptr;
    }

    // Another program pastes: the data must still be there.
    QString Paste(QClipboard::Mode mode) const
    {
        const QMimeData *held = Held(mode);
        return held != nullptr ? held->text() : QString();
    }

  Q_SIGNALS:
    void changed(QClipboard::Mode mode);

  private:
    static std::size_t Index(QClipboard::Mode mode) { return mode == QClipboard::Selection ? 1 : 0; }

    const bool freesWhatItDrops_;
    std::array<QMimeData *, 2> data_{};
    std::array<bool, 2> owned_{};
};

} // namespace

class ClipboardDataOwnerTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Each step: "S" or "C" (the selection or the clipboard) followed by
    // "=text" (the program sets it), "=" (clears it), "!" (another program
    // takes it), "?text" (another program pastes text from it); "B=text"
    // puts one data on both.
    void data_is_freed_once_data()
    {
        QTest::addColumn<bool>("pluginFrees");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("live"); // data alive at the end

        struct Row {
            const char *name;
            QStringList steps;
            int live;
        };
        const Row rows[] = {
            {"a selection replaced by the next", {"S=ST3", "S=ST35", "S?ST35"}, 1},
            {"a copy replaced by the next", {"C=WD", "C=WD5", "C?WD5"}, 1},
            {"another program takes the selection, then Edit1 again",
             {"S=ST3", "S!", "S?", "S=ST35", "S?ST35"},
             1},
            {"another program takes the clipboard, then Edit1 copies again",
             {"C=WD", "C!", "C=WD5", "C?WD5"},
             1},
            {"the selection and the clipboard each replaced",
             {"S=ST3", "C=ST3", "S=WD", "C=WD5", "S?WD", "C?WD5"},
             2},
            {"one data on both, then the selection replaced", {"B=ST3", "S=WD", "C?ST3", "S?WD"}, 2},
            {"the clipboard cleared, then set again", {"C=ST3", "C=", "C?", "C=WD", "C?WD"}, 1},
        };
        for (const Row &row : rows) {
            QTest::addRow("plugin frees what it drops: %s", row.name)
                << true << row.steps << row.live;
            QTest::addRow("plugin leaves it (Qt 6.4 on Wayland): %s", row.name)
                << false << row.steps << row.live;
        }
    }

    void data_is_freed_once()
    {
        QFETCH(bool, pluginFrees);
        QFETCH(QStringList, steps);
        QFETCH(int, live);
        CountedData::live = 0;
        {
            Clipboard clipboard(pluginFrees);
            auto *owner = new ClipboardDataOwner(
                clipboard, [&clipboard](QClipboard::Mode mode) { return clipboard.Held(mode); });
            connect(&clipboard, &Clipboard::changed, owner, &ClipboardDataOwner::Changed);
            for (const QString &step : steps) {
                const QChar where = step.at(0);
                const QChar what = step.at(1);
                const QString text = step.mid(2);
                const QClipboard::Mode mode =
                    where == u'C' ? QClipboard::Clipboard : QClipboard::Selection;
                if (what == u'=' && where == u'B') {
                    auto *data = new CountedData(text);
                    clipboard.Set(QClipboard::Selection, data);
                    clipboard.Set(QClipboard::Clipboard, data);
                } else if (what == u'=') {
                    clipboard.Set(mode, text.isEmpty() ? nullptr : new CountedData(text));
                } else if (what == u'!') {
                    clipboard.Cancel(mode);
                } else {
                    QCOMPARE(clipboard.Paste(mode), text);
                }
            }
            QCOMPARE(CountedData::live, live);
        }
        QCOMPARE(CountedData::live, 0);
    }
};

QTEST_GUILESS_MAIN(ClipboardDataOwnerTest)
#include "clipboard_data_owner_test.moc"
