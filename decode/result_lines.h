#pragma once

#include <string>
#include <vector>

namespace tracklore {

// The ordered lines of the result area. Whoever implements it shows each
// appended line at once; the decoders only ever clear and append.
class ResultLines {
  public:
    virtual ~ResultLines() = default;
    virtual void Clear() = 0;
    virtual void Append(std::u16string line) = 0;
};

// A plain list of lines, for callers that have no window: tests, the
// benchmark and the fuzz target.
class LineList final : public ResultLines {
  public:
    void Clear() override { lines.clear(); }
    void Append(std::u16string line) override { lines.push_back(std::move(line)); }

    std::vector<std::u16string> lines;
};

} // namespace tracklore
