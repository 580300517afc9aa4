// Loading the highlighting module at run time. Linking the library and the toolkit under it into
// the program would cost every run their start-up, highlighting or not; loaded here, only a run
// that highlights pays it. The module is named by the program itself, never by the environment.
#include <dlfcn.h>

#include "highlight/highlight.h"

namespace {

class LoadedHighlighter final : public Highlighter {
 public:
  explicit LoadedHighlighter(std::string modulePath) : modulePath_(std::move(modulePath)) {}

  bool ready(std::string* why) override {
    if (!tried_) {
      tried_ = true;
      load();
    }
    if (!inner_ && why) *why = why_;
    return inner_ != nullptr;
  }

  bool hasLanguage(std::string_view name) override { return inner_->hasLanguage(name); }

  bool beginFile(int depth, std::string_view fileName, std::string_view language) override {
    return inner_->beginFile(depth, fileName, language);
  }

  void styleLine(int depth, std::u16string_view text, bool goesOn, TextStyle* styles) override {
    inner_->styleLine(depth, text, goesOn, styles);
  }

 private:
  // The module stays loaded for the rest of the process: the library's own objects live on.
  void load() {
    // A bare name would be looked for along the library search path, which the environment
    // sets: only a path is loaded.
    if (modulePath_.find('/') == std::string::npos) {
      why_ = "Syntax highlighting cannot be loaded: the program's own directory is not known";
      return;
    }
    void* module = dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* error = dlerror();
      why_ = "Syntax highlighting cannot be loaded: " + std::string(error ? error : modulePath_);
      return;
    }
    using Entry = Highlighter* (*)(int);
    auto entry = reinterpret_cast<Entry>(dlsym(module, kHighlighterEntry));
    Highlighter* made = entry ? entry(kHighlighterInterface) : nullptr;
    if (!made) {
      why_ = "Syntax highlighting cannot be loaded: " + modulePath_ +
             " does not belong to this build of tilo";
      return;
    }
    inner_.reset(made);
    if (!inner_->ready(&why_)) inner_.reset();
  }

  std::string modulePath_;
  bool tried_ = false;
  std::string why_;
  std::unique_ptr<Highlighter> inner_;
};

}  // namespace

std::unique_ptr<Highlighter> loadSyntaxHighlighter(const std::string& modulePath) {
  return std::make_unique<LoadedHighlighter>(modulePath);
}
