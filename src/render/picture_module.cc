// The pictures module: the picture devices and the --render command for a program that loads
// them only when a run makes pictures, behind the door of platform/module_door.h.
#include <vector>

#include "platform/module_side.h"
#include "render/picture_device.h"

// A finished command as the door hands it out: its result and the texts it points into.
struct TiloRendering {
  RenderCommandResult result;
  std::vector<TiloText> notes;
};

namespace {

const TiloRenderTable kRender = {
    [](int argc, const char* const* argv, TiloRenderResult* door, char* message,
       size_t size) noexcept {
      TiloRendering* made = nullptr;
      std::string why;
      const bool ran = module_side::guarded(&why, [&] {
        auto r = std::make_unique<TiloRendering>();
        r->result = renderCommand(argc, argv);
        for (const std::string& note : r->result.notes) {
          r->notes.push_back(module_side::textOf(note));
        }
        *door = {r->result.code,
                 module_side::textOf(r->result.text),
                 module_side::textOf(r->result.device),
                 module_side::textOf(r->result.note),
                 r->notes.data(),
                 r->notes.size()};
        made = r.release();
      });
      if (!ran) module_side::putMessage(message, size, why);
      return made;
    },
    [](TiloRendering* rendering) noexcept { delete rendering; },
};

}  // namespace

TILO_MODULE_EXPORT const TiloModule* tiloModule(void) {
  static const TiloModule module = {
      TILO_MODULE_VERSION, module_side::deviceTable<makePictureDevice>(), &kRender, nullptr};
  return &module;
}
