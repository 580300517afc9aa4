// A module whose own code throws, behind the modules' side of the door as the program's modules
// are (platform/module_side.h, highlight/highlight_table.h): the device throws when it writes
// and ends, the highlighter on every line, the render command always.
#include <stdexcept>

#include "highlight/highlight_table.h"
#include "platform/module_side.h"

namespace {

class ThrowingDevice : public Device {
 public:
  explicit ThrowingDevice(const std::string& name) : Device(name) {}
  bool open() override { return true; }
  bool write(const char*, std::size_t) override {
    throw std::runtime_error("the fake device broke while it wrote");
  }
  bool end() override { throw std::runtime_error("the fake device broke while it ended"); }
  void abandon() override { throw std::logic_error("the fake device broke while it abandoned"); }
};

std::unique_ptr<Device> makeDevice(const std::string& name) {
  return std::make_unique<ThrowingDevice>(name);
}

class ThrowingHighlighter : public Highlighter {
 public:
  bool ready(std::string*) override { return true; }
  bool hasLanguage(std::string_view) override { return true; }
  bool beginFile(int, std::string_view, std::string_view) override { return true; }
  void styleLine(int, std::u16string_view, bool, TextStyle*) override {
    throw std::runtime_error("the fake highlighter broke on a line");
  }
};

std::unique_ptr<Highlighter> makeHighlighter() {
  return std::make_unique<ThrowingHighlighter>();
}

const TiloRenderTable kRender = {
    [](int, const char* const*, TiloRenderResult*, char* message, size_t size) noexcept {
      std::string why;
      module_side::guarded(&why, [] { throw std::runtime_error("the fake module broke"); });
      module_side::putMessage(message, size, why);
      return static_cast<TiloRendering*>(nullptr);
    },
    [](TiloRendering*) noexcept {},
};

}  // namespace

TILO_MODULE_EXPORT const TiloModule* tiloModule(void) {
  static const TiloModule module = {TILO_MODULE_VERSION, module_side::deviceTable<makeDevice>(),
                                    &kRender, module_side::highlightTable<makeHighlighter>()};
  return &module;
}
