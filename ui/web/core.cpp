// The decoding core's interface to the page, in plain C: the loader puts the
// model's UTF-16 code units into the buffer that tracklore_model() hands out
// and calls tracklore_decode(), which passes each line back through the
// page's own imports as it is appended. Code units go both ways unchanged, so
// that a line holding half of a surrogate pair reaches the page as it is.

#include "decode.h"

#include <cstddef>
#include <new>
#include <string>

// Provided by the loader.
extern "C" {
__attribute__((import_module("page"), import_name("clear"))) void tracklore_page_clear();
__attribute__((import_module("page"), import_name("append"))) void
tracklore_page_append(const char16_t *units, std::size_t length);
}

namespace {

std::u16string model;

class PageLines final : public tracklore::ResultLines {
  public:
    void Clear() override { tracklore_page_clear(); }
    void Append(std::u16string line) override { tracklore_page_append(line.data(), line.size()); }
};

} // namespace

extern "C" {

// Room for a model of `length` code units, or null when there is no memory for
// it.
__attribute__((export_name("tracklore_model"))) char16_t *tracklore_model(std::size_t length)
{
    try {
        model.assign(length, u'\0');
        return model.data();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// Decodes the model as tracklore_model() last sized it, as the window does
// for each key.
__attribute__((export_name("tracklore_decode"))) void tracklore_decode()
{
    PageLines lines;
    tracklore::DecodeRun(model, lines);
}
}
