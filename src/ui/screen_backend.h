// Where the text page is shown and where keys and clicks come from: the terminal, or a scripted
// backend in tests. Only the terminal backend talks to the terminal. Positions are screen cells.
#pragma once

struct Screen;

constexpr int kOutsideCharacter(char32_t u) {
  return '?' | static_cast<int>(u) << 8;
}

// The mouse as the backend sees it now: the buttons down (bit 0 left, bit 1 right, bit 2 middle)
// and the cell of the pointer.
struct MouseReading {
  unsigned buttons = 0;
  int column = 0;
  int row = 0;
};

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
  // Cells of the page changed; the backend may show them now or later.
  virtual void changed(Screen& screen) = 0;
  // Shows the page as it stands now.
  virtual void refresh(Screen& screen) = 0;
  // The display can show the colour attributes.
  virtual bool hasColours() = 0;
  // Sounds a tone and returns at once: refused keys must never add up to a wait. The terminal
  // rings its bell, whatever the pitch and length.
  virtual void beep(int hertz, int milliseconds) = 0;

  // A key code is waiting; may wait a few milliseconds for one. Does not remove it.
  virtual bool keyWaiting(Screen& screen) = 0;
  // Waits for and removes one key code: a character code, or 0 and then a scan code. A typed
  // character that code page 437 lacks, or whose code a control key gives, comes as
  // kOutsideCharacter(u): '?' and the character. Text pasted into the terminal arrives only
  // while screen.takingText is set, as typed characters; any other screen never sees it.
  // Neither call returns when the terminal has hung up: the run ends.
  virtual int readKey(Screen& screen) = 0;
  // Drops the input that is already waiting, read or not: it was typed ahead of a text field's
  // end and is no command for the screen after it.
  virtual void dropWaitingKeys() = 0;

  // Starts the mouse: the number of its buttons, 0 when there is none.
  virtual int mouseStart() = 0;
  // Gives the mouse up until it is started again; its pointer is hidden.
  virtual void mouseStop() = 0;
  virtual void mouseShow() = 0;
  virtual void mouseHide() = 0;
  virtual MouseReading mouseRead() = 0;
  // Drops the presses and releases not read yet; a button down now reads as up until it has
  // been released.
  virtual void mouseForget() = 0;
};
