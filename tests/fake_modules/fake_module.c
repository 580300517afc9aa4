/* Modules that are not what the program needs, in plain C as the door is: built by the tests
 * once for each FAKE_* below and copied under the names of the program's modules. None of
 * their functions may ever be called: each one aborts. */
#include <stdlib.h>
#include <string.h>

#include "platform/module_door.h"

#define EXPORT __attribute__((visibility("default")))

#if defined(FAKE_NO_ENTRY)
/* A shared object of something else. */
EXPORT int notTheEntry(void) {
  return 0;
}

#elif defined(FAKE_NO_TABLE)
EXPORT const TiloModule* tiloModule(void) {
  return NULL;
}

#else
static void put(char* message, size_t size, const char* text) {
  if (size == 0) return;
  strncpy(message, text, size - 1);
  message[size - 1] = '\0';
}

static TiloDevice* refuseDevice(const char* name, size_t length, char* message, size_t size) {
  (void)name;
  (void)length;
  put(message, size, "the fake module refuses every device");
  return NULL;
}
static TiloRendering* refuseRender(int argc, const char* const* argv, TiloRenderResult* result,
                                   char* message, size_t size) {
  (void)argc;
  (void)argv;
  (void)result;
  put(message, size, "the fake module refuses to render");
  return NULL;
}
static TiloHighlighter* refuseHighlight(char* message, size_t size) {
  put(message, size, "the fake module refuses to highlight");
  return NULL;
}

#define NEVER(name, type, ...)                            \
  static __attribute__((unused)) type name(__VA_ARGS__) { \
    abort();                                              \
  }
NEVER(neverOpen, int, TiloDevice* d)
NEVER(neverWrite, int, TiloDevice* d, const char* data, size_t n)
NEVER(neverAbandon, void, TiloDevice* d)
NEVER(neverIdentity, int, TiloDevice* d, uint64_t* dev, uint64_t* ino)
NEVER(neverText, TiloText, TiloDevice* d)
NEVER(neverTitle, void, TiloDevice* d, const char* title, size_t n)
NEVER(neverCopies, int, TiloDevice* d, int copies)
NEVER(neverRelease, void, TiloRendering* r)
NEVER(neverLanguage, int, TiloHighlighter* h, const char* name, size_t n)
NEVER(neverBegin, int, TiloHighlighter* h, int depth, const char* f, size_t fn, const char* l,
      size_t ln)
NEVER(neverStyle, int, TiloHighlighter* h, int depth, const uint16_t* t, size_t n, int on,
      uint8_t* s)
NEVER(neverMessage, TiloText, TiloHighlighter* h)
NEVER(neverDestroy, void, TiloHighlighter* h)

#if defined(FAKE_PARTIAL)
/* A table with a function missing in each part. */
#define MISSING(f) NULL
#else
#define MISSING(f) f
#endif

static const TiloDeviceTable devices = {
    refuseDevice,        neverOpen,   neverWrite,   neverOpen, neverAbandon,
    neverIdentity,       neverText,   neverText,    neverText, neverOpen,
    MISSING(neverTitle), neverCopies, neverAbandon,
};
static const TiloRenderTable render = {refuseRender, MISSING(neverRelease)};
static const TiloHighlightTable highlight = {
    refuseHighlight, neverLanguage, neverBegin, MISSING(neverStyle), neverMessage, neverDestroy,
};

#if defined(FAKE_OLD_REVISION)
static const TiloModule module = {TILO_MODULE_VERSION - 1, &devices, &render, &highlight};
#else
static const TiloModule module = {TILO_MODULE_VERSION, &devices, &render, &highlight};
#endif

EXPORT const TiloModule* tiloModule(void) {
  return &module;
}
#endif
