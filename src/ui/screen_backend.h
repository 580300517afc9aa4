// Where the text page is shown and where keys and clicks come from: the terminal, or a scripted
// backend in tests. Only the terminal backend talks to the terminal.
#pragma once

struct Screen;

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
  // Cells of the page changed; the backend may show them now or later.
  virtual void changed(Screen& screen) = 0;
  // Shows the page as it stands now.
  virtual void refresh(Screen& screen) = 0;
};
