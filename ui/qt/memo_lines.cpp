/*
 * Shows result lines in the text widget, each copied by explicit length into a new paragraph.
 */
#include "memo_lines.h"

#include <QPlainTextEdit>
#include <QString>

namespace tracklore {

void MemoLines::Clear()
{
    memo_.clear();
}

void MemoLines::Append(std::u16string line)
{
    memo_.appendPlainText(QString::fromUtf16(line.data(), static_cast<qsizetype>(line.size())));
}

} // namespace tracklore
