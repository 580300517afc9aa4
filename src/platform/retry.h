// System calls that a signal may interrupt are simply made again.
#pragma once

#include <cerrno>

// Calls fn until it gives anything but -1 with errno EINTR, and gives that.
template <typename Call>
auto retryInterrupted(Call fn) {
  for (;;) {
    auto result = fn();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}
