#pragma once

#include "result_lines.h"

#include <string>

class QPlainTextEdit;

namespace tracklore {

// The result area's lines as the decoders see them.
class MemoLines final : public ResultLines {
  public:
    explicit MemoLines(QPlainTextEdit &memo) : memo_(memo) {}

    void Clear() override;
    void Append(std::u16string line) override;

  private:
    QPlainTextEdit &memo_;
};

} // namespace tracklore
