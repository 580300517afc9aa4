// Loading the highlighting module at run time. Linking the library and the toolkit under it into
// the program would cost every run their start-up, highlighting or not; loaded here, only a run
// that highlights pays it. The module is named by the program itself, never by the environment,
// and met only through the door's table of highlighting (platform/module_door.h).
#include <algorithm>
#include <stdexcept>

#include "highlight/highlight.h"
#include "platform/modules.h"

namespace {

constexpr const char* kCannotLoad = "Syntax highlighting cannot be loaded: ";

class LoadedHighlighter final : public Highlighter {
 public:
  explicit LoadedHighlighter(std::string modulePath) : modulePath_(std::move(modulePath)) {}
  ~LoadedHighlighter() override {
    if (handle_) table_->destroy(handle_);
  }

  bool ready(std::string* why) override {
    if (!tried_) {
      tried_ = true;
      load();
    }
    if (!handle_ && why) *why = why_;
    return handle_ != nullptr;
  }

  // Called only once ready; without a highlighter every file is of no known language.
  bool hasLanguage(std::string_view name) override {
    if (!handle_) return false;
    return answer(table_->hasLanguage(handle_, name.data(), name.size()));
  }

  bool beginFile(int depth, std::string_view fileName, std::string_view language) override {
    if (!handle_) return false;
    return answer(table_->beginFile(handle_, depth, fileName.data(), fileName.size(),
                                    language.data(), language.size()));
  }

  void styleLine(int depth, std::u16string_view text, bool goesOn, TextStyle* styles) override {
    auto* out = reinterpret_cast<std::uint8_t*>(styles);
    if (!handle_) {
      std::fill_n(out, text.size(), TILO_STYLE_REGULAR);
      return;
    }
    answer(table_->styleLine(handle_, depth, reinterpret_cast<const std::uint16_t*>(text.data()),
                             text.size(), goesOn ? 1 : 0, out));
    // The core indexes its font selections by style.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (out[i] > TILO_STYLE_OBLIQUE) out[i] = TILO_STYLE_REGULAR;
    }
  }

 private:
  void load() {
    const TiloModule* module = loadModule(modulePath_, ModulePart::Highlight, &why_);
    if (!module) {
      why_ = kCannotLoad + why_;
      return;
    }
    char message[kMessageSize] = "";
    table_ = module->highlight;
    handle_ = table_->make(message, sizeof message);
    if (!handle_) why_ = kCannotLoad + reason(message);
  }

  // A call that failed in the module ends the run: its lines would print unstyled unseen.
  bool answer(int answer) {
    if (answer == TILO_FAILED) {
      const std::string why = moduleText(table_->message(handle_));
      throw std::runtime_error("Syntax highlighting failed: " +
                               (why.empty() ? std::string("the module gave no reason") : why));
    }
    return answer == 1;
  }

  std::string modulePath_;
  bool tried_ = false;
  std::string why_;
  const TiloHighlightTable* table_ = nullptr;
  TiloHighlighter* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<Highlighter> loadSyntaxHighlighter(const std::string& modulePath) {
  return std::make_unique<LoadedHighlighter>(modulePath);
}
