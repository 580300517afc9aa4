// A Highlighter behind the door's table of highlighting (platform/module_door.h), for the module
// that holds it. Whatever the highlighter throws becomes TILO_FAILED with its reason.
#pragma once

#include "highlight/highlight.h"
#include "platform/module_side.h"

static_assert(sizeof(TextStyle) == sizeof(uint8_t) &&
              static_cast<int>(TextStyle::Regular) == TILO_STYLE_REGULAR &&
              static_cast<int>(TextStyle::Bold) == TILO_STYLE_BOLD &&
              static_cast<int>(TextStyle::Oblique) == TILO_STYLE_OBLIQUE);

// The module's highlighter and the reason of its last failure.
struct TiloHighlighter {
  std::unique_ptr<Highlighter> highlighter;
  std::string failure;
};

namespace module_side {

using HighlighterMaker = std::unique_ptr<Highlighter> (*)();

template <typename Call>
int highlightCall(TiloHighlighter* h, Call call) noexcept {
  int answer = TILO_FAILED;
  h->failure.clear();
  guarded(&h->failure, [&] { answer = call(*h->highlighter); });
  return answer;
}

template <HighlighterMaker make>
const TiloHighlightTable* highlightTable() {
  static constexpr TiloHighlightTable table = {
      [](char* message, size_t size) noexcept {
        TiloHighlighter* made = nullptr;
        std::string why = "the highlighter cannot be made";
        guarded(&why, [&] {
          auto h = std::make_unique<TiloHighlighter>(TiloHighlighter{make(), {}});
          if (h->highlighter && h->highlighter->ready(&why)) made = h.release();
        });
        if (!made) putMessage(message, size, why);
        return made;
      },
      [](TiloHighlighter* h, const char* name, size_t length) noexcept {
        return highlightCall(h, [&](Highlighter& v) {
          return v.hasLanguage(std::string_view(name, length)) ? 1 : 0;
        });
      },
      [](TiloHighlighter* h, int depth, const char* fileName, size_t fileNameLength,
         const char* language, size_t languageLength) noexcept {
        return highlightCall(h, [&](Highlighter& v) {
          return v.beginFile(depth, std::string_view(fileName, fileNameLength),
                             std::string_view(language, languageLength))
                     ? 1
                     : 0;
        });
      },
      [](TiloHighlighter* h, int depth, const uint16_t* text, size_t length, int goesOn,
         uint8_t* styles) noexcept {
        return highlightCall(h, [&](Highlighter& v) {
          v.styleLine(depth, std::u16string_view(reinterpret_cast<const char16_t*>(text), length),
                      goesOn != 0, reinterpret_cast<TextStyle*>(styles));
          return 0;
        });
      },
      [](TiloHighlighter* h) noexcept { return textOf(h->failure); },
      [](TiloHighlighter* h) noexcept { delete h; },
  };
  return &table;
}

}  // namespace module_side
