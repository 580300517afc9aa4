// The clock: local time, or a fixed moment for tests.
#pragma once

#include <ctime>

struct Clock {
  std::time_t fixed = -1;  // when set, the clock always says this
  std::time_t now() const { return fixed >= 0 ? fixed : std::time(nullptr); }
};
