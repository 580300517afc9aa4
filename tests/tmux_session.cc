// tmux through the shell; every session has its own server socket.
#include "tests/tmux_session.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::string quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p))
      out.append(buffer.data(), n);
    pclose(p);
  }
  return out;
}

}  // namespace

bool TmuxSession::available() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

TmuxSession::TmuxSession(const std::string& command, int columns, int rows,
                         const std::vector<std::string>& env) {
  static int counter = 0;
  socket_ = "tilo-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  std::string variables;
  bool locale = false;
  for (const std::string& e : env) {
    variables += " -e " + quote(e);
    locale = locale || e.rfind("LC_ALL=", 0) == 0;
  }
  if (!locale) variables += " -e LC_ALL=C.UTF-8";
  tmux("-f /dev/null new-session -d -s main -x " + std::to_string(columns) + " -y " +
       std::to_string(rows) + variables + " " + quote(command));
}

TmuxSession::~TmuxSession() {
  tmux("kill-server");
}

std::string TmuxSession::tmux(const std::string& arguments) const {
  return run("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

std::string TmuxSession::screen() const {
  return tmux("capture-pane -p -t main");
}

std::vector<std::string> TmuxSession::rows() const {
  std::vector<std::string> rows;
  const std::string text = screen();
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}

std::string TmuxSession::screenWithAttributes() const {
  return tmux("capture-pane -p -e -t main");
}

void TmuxSession::keysAtOnce(const std::vector<std::string>& names) const {
  std::string args;
  for (const std::string& name : names) args += " " + name;
  tmux("send-keys -t main" + args);
}

void TmuxSession::key(const std::string& tmuxKey) const {
  tmux("send-keys -t main " + tmuxKey);
}

void TmuxSession::keys(const std::vector<std::string>& names) const {
  for (const std::string& name : names) {
    key(name);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
}

void TmuxSession::literal(const std::string& text) const {
  tmux("send-keys -t main -l " + quote(text));
}

void TmuxSession::bytes(const std::vector<std::string>& hex) const {
  std::string args;
  for (const std::string& h : hex) args += " " + h;
  tmux("send-keys -t main -H" + args);
}

void TmuxSession::paste(const std::string& text) const {
  tmux("set-buffer -- " + quote(text));
  tmux("paste-buffer -p -d -t main");
}

void TmuxSession::recordOutput(const std::string& path) const {
  tmux("pipe-pane -o -t main " + quote("cat >> " + quote(path)));
}

void TmuxSession::click(int column, int row) const {
  char press[64];
  char release[64];
  // The old mouse report: Esc [ M, the button (0 left, 3 all up) and the cell, each plus 32,
  // counted from 1.
  std::snprintf(press, sizeof press, "1b 5b 4d 20 %02x %02x", column + 33, row + 33);
  std::snprintf(release, sizeof release, "1b 5b 4d 23 %02x %02x", column + 33, row + 33);
  tmux(std::string("send-keys -t main -H ") + press);
  tmux(std::string("send-keys -t main -H ") + release);
}

void TmuxSession::resize(int columns, int rows) const {
  tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void TmuxSession::killPane() const {
  tmux("kill-pane -t main");
}

std::string TmuxSession::format(const std::string& f) const {
  return tmux("display -p -t main " + quote(f));
}

bool TmuxSession::waitGone(const std::string& text, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (screen().find(text) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}
