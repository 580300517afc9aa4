// A scripted backend for tests: keys and mouse changes are served from one queue in the order
// they were scripted; beeps, refreshes and the state of the pointer are recorded. Mouse changes
// scripted before a key that a wait without the mouse takes are dropped, as the terminal drops
// them. Positions are screen cells.
#pragma once

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/screen_backend.h"
#include "ui/text_page.h"

// Thrown when a test asks for input its script does not have: readKey past the last key, or
// keyWaiting and mousePoll asked idlePollLimit times in a row with nothing left to serve.
struct ScriptEnded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Beep {
  int hertz;
  int milliseconds;
  bool operator==(const Beep&) const = default;
};

class TestBackend final : public ScreenBackend {
 public:
  // Attaches the backend to the screen (screen.backend = this).
  explicit TestBackend(Screen& screen);

  // The script.
  void key(int code);                // one key code
  void type(std::string_view text);  // each byte as a character code
  void typeOutside(char32_t u);      // a character code page 437 lacks, as the terminal gives it
  void extendedKey(int scan);        // 0, then the scan code
  void mouse(unsigned buttons, int column, int row);     // the buttons down from now on
  void click(int column, int row, unsigned button = 1);  // a button down, then all up
  void pause(int polls = 1);                             // keyWaiting answers no this many times
  std::size_t scriptLeft() const { return script_.size(); }

  // The display and the mouse as the test wants them.
  bool colours = true;
  int mouseButtons = 2;  // what the mouse reports when started; 0: no mouse
  int idlePollLimit = 10000;

  // What happened.
  std::vector<Beep> beeps;
  int refreshes = 0;
  int changeCalls = 0;
  bool mouseStarted = false;
  int typeAheadDrops = 0;  // times a text field's end asked to drop the waiting input
  int showCalls = 0;
  int hideCalls = 0;
  bool pointerVisible() const { return pointerCounter_ == 0; }

  void changed(Screen& screen) override;
  void refresh(Screen& screen) override;
  bool hasColours() override { return colours; }
  void beep(int hertz, int milliseconds) override;
  bool keyWaiting(Screen& screen) override;
  int readKey(Screen& screen) override;
  // The script has no bursts of input: the keys after a field's end stay, and the call counts.
  void dropWaitingKeys() override { ++typeAheadDrops; }
  int mouseStart() override;
  void mouseStop() override;
  void mouseShow() override;
  void mouseHide() override;
  MouseReading mouseRead() override;
  void mouseForget() override;

 private:
  struct Event {
    enum class Kind { Key, Mouse, Pause } kind;
    int code = 0;
    MouseReading mouse;
  };
  void served() { idlePolls_ = 0; }
  void idle();
  void forget(const MouseReading& reading);

  std::deque<Event> script_;
  MouseReading mouseNow_;
  unsigned unheard_ = 0;     // buttons down whose press was dropped: up until released
  int pointerCounter_ = -1;  // as a mouse driver counts: shown at 0, hidden below
  int idlePolls_ = 0;
};

// Cells [from, to) of a row as UTF-8 text, the line-drawing characters as their Unicode forms, so
// that expectations read like the screen; a character beyond the code page as itself, once for
// its two cells when it is wide.
std::string rowText(const Screen& screen, int row, int from = 0, int to = kScreenColumns);

// The attributes of cells [from, to) of a row, one character per cell from the legend, '?' for
// an attribute the legend does not name.
std::string rowAttrs(const Screen& screen, int row, int from, int to,
                     std::initializer_list<std::pair<unsigned char, char>> legend);
