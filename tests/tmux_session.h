// A command running in a tmux pane of its own (a private tmux server), for tests of the program
// in a real terminal: keys are sent, the pane is read back as 25 lines of text.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

class TmuxSession {
 public:
  // Starts `command` (a shell command line) in a detached pane of the given size, with the
  // environment variables ("NAME=value") added. The pane's locale is C.UTF-8, the terminal's own
  // character set, unless env gives LC_ALL.
  TmuxSession(const std::string& command, int columns = 80, int rows = 25,
              const std::vector<std::string>& env = {});
  ~TmuxSession();

  static bool available();  // tmux is installed

  std::string screen() const;                  // the pane as text, one line per row
  std::vector<std::string> rows() const;       // the same, a row each
  std::string screenWithAttributes() const;    // with the escape sequences of the attributes
  void key(const std::string& tmuxKey) const;  // as tmux send-keys takes it ("C-c", "F2")
  // Key names one at a time, a little apart, so that an Esc stands alone.
  void keys(const std::vector<std::string>& names) const;
  // Key names in one go, as fast as the terminal passes them on.
  void keysAtOnce(const std::vector<std::string>& names) const;
  void literal(const std::string& text) const;  // typed as it stands
  // Bytes sent to the program in one piece, as a terminal would (hex, "1b" "78").
  void bytes(const std::vector<std::string>& hex) const;
  // Text pasted as the terminal pastes it: bracketed when the program asked for that, its line
  // ends as carriage returns.
  void paste(const std::string& text) const;
  // Appends all that the program writes to the terminal from now on to the file.
  void recordOutput(const std::string& path) const;
  // A left button press and release on a cell, reported as terminals report them.
  void click(int column, int row) const;
  void resize(int columns, int rows) const;
  // Closes the pane as a user closes a window: its terminal goes away.
  void killPane() const;
  // A tmux format of the pane ("#{alternate_on}"), with its line end.
  std::string format(const std::string& f) const;
  // Waits until the pane shows the text; false after the timeout.
  bool waitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until the pane no longer shows the text; false after the timeout. After an Esc, the
  // next key goes only once the program has answered it (the screen it left is gone): an Esc
  // read together with the next key's bytes would be another key, however long the sender waited.
  bool waitGone(const std::string& text,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until pred() holds; false after the timeout.
  template <typename Pred>
  bool waitUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  std::string tmux(const std::string& arguments) const;
  std::string socket_;
};
