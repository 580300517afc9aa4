// The door between the program and its modules (tilo-pictures.so, tilo-spooler.so,
// tilo-highlight.so), in C, so that neither side depends on how the other was built: the program
// links its C++ runtime in, a module takes the system's. Each module exports one function,
// tiloModule, that gives its table; only opaque handles, plain structs, buffers and lengths
// cross, and nothing is thrown across. Text is UTF-8 or bytes, with a length, never
// NUL-terminated unless said.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The revision of every table below: one more on any change to them, so that the program never
// calls a module of another revision.
#define TILO_MODULE_VERSION 3
#define TILO_MODULE_ENTRY "tiloModule"

// Text that the module keeps: valid until the next call with the same handle (or until the
// result is released). data may be null when length is 0. A call that can fail before any
// handle exists writes its reason for the user into the caller's buffer instead: at most
// size - 1 bytes, then a NUL.
typedef struct TiloText {
  const char* data;
  size_t length;
} TiloText;

// Printer devices: a handle for one device name, made, told the job's title, opened, written,
// then ended or abandoned, then destroyed. The int results are 1 or 0, as the program's devices
// answer; a failure (whatever the module's code threw too) is 0 with note() saying why.
typedef struct TiloDevice TiloDevice;
typedef struct TiloDeviceTable {
  // The device of a name of the module's kinds, not yet opened; null with the reason.
  TiloDevice* (*make)(const char* name, size_t nameLength, char* message, size_t messageSize);
  int (*open)(TiloDevice* device);
  int (*write)(TiloDevice* device, const char* data, size_t length);
  int (*end)(TiloDevice* device);
  void (*abandon)(TiloDevice* device);
  // The file behind the open device, so that the job never reads its own output.
  int (*identity)(TiloDevice* device, uint64_t* fileDevice, uint64_t* inode);
  TiloText (*note)(TiloDevice* device);      // why it failed, and what to do; empty if none
  TiloText (*receipt)(TiloDevice* device);   // a line for the user after a good end
  TiloText (*filePath)(TiloDevice* device);  // the file it writes, empty for no file
  int (*mayWait)(TiloDevice* device);        // a write may have to wait
  void (*setJobTitle)(TiloDevice* device, const char* title, size_t length);
  // 1 when the device makes that many copies of the job itself (told before open), 0 when the
  // job must ask the printer for them.
  int (*takeCopies)(TiloDevice* device, int copies);
  void (*destroy)(TiloDevice* device);
} TiloDeviceTable;

// tilo --render JOB -DDEVICE: how the command ended (the codes of the program's own render
// command). Its texts are kept by the rendering's handle until that is released.
typedef struct TiloRenderResult {
  int code;
  TiloText text;          // the whole message, for codes 1 and 4
  TiloText device;        // the picture device named
  TiloText note;          // under the message, for code 5
  const TiloText* notes;  // lines for the user after code 0
  size_t noteCount;
} TiloRenderResult;
typedef struct TiloRendering TiloRendering;
typedef struct TiloRenderTable {
  // argv as main has it (argv[1] is "--render"); fills *result. Null with the reason when it
  // could not run.
  TiloRendering* (*render)(int argc, const char* const* argv, TiloRenderResult* result,
                           char* message, size_t messageSize);
  void (*release)(TiloRendering* rendering);
} TiloRenderTable;

// Syntax highlighting: one handle keeps each file's state per include depth (0 the file the
// user named, 1-9 the files it includes). A style is one byte per UTF-16 unit. The int results
// are 1 or 0, or TILO_FAILED with message() saying why.
#define TILO_FAILED (-1)
enum { TILO_STYLE_REGULAR = 0, TILO_STYLE_BOLD = 1, TILO_STYLE_OBLIQUE = 2 };
typedef struct TiloHighlighter TiloHighlighter;
typedef struct TiloHighlightTable {
  // A highlighter with its library ready; null with the reason.
  TiloHighlighter* (*make)(char* message, size_t messageSize);
  // A language of this name, in any case ("c++", "Python").
  int (*hasLanguage)(TiloHighlighter* h, const char* name, size_t nameLength);
  // A file begins at depth, in the language named or, when that is empty, the one its name
  // shows: 0 when none is known. The files at lower depths keep their state.
  int (*beginFile)(TiloHighlighter* h, int depth, const char* fileName, size_t fileNameLength,
                   const char* language, size_t languageLength);
  // Styles one line of the file at depth, without its line end: styles[i] for text[i]. With
  // goesOn the line continues in the next call. 0, or TILO_FAILED.
  int (*styleLine)(TiloHighlighter* h, int depth, const uint16_t* text, size_t length, int goesOn,
                   uint8_t* styles);
  TiloText (*message)(TiloHighlighter* h);
  void (*destroy)(TiloHighlighter* h);
} TiloHighlightTable;

// What a module offers: the tables it has, the others null.
typedef struct TiloModule {
  uint32_t version;  // TILO_MODULE_VERSION
  const TiloDeviceTable* devices;
  const TiloRenderTable* render;
  const TiloHighlightTable* highlight;
} TiloModule;

// The one symbol a module exports: const TiloModule* tiloModule(void).
typedef const TiloModule* (*TiloModuleEntry)(void);

#ifdef __cplusplus
}
#endif
