// Words of a text, counted once.
#include <string>
#include "count.h"

namespace words {
constexpr int kLimit = 100;
const char* kName = "words";
class Counter final {
 public:
  [[nodiscard]] static std::size_t count(const std::string& text) noexcept;
  mutable unsigned long calls = 0;
};
}  // namespace words
