// The scripted backend. Mouse changes take effect when the program reads the mouse (or waits
// for a key past them), as a real mouse would have moved by then.
#include "tests/test_backend.h"

#include <string>

#include "platform/cp437.h"

// Feeds a program under test from one queue of keys, mouse changes and pauses. The scripting calls
// append at the back, and the reading calls take from the front, so an event counts only once
// those before it are gone. Polls that find nothing to serve are counted until something is
// served, and too many in a row throw ScriptEnded, which ends a polling loop that would otherwise
// spin for ever.
TestBackend::TestBackend(Screen& screen) {
  screen.backend = this;
}

void TestBackend::key(int code) {
  script_.push_back({Event::Kind::Key, code, {}});
}

void TestBackend::type(std::string_view text) {
  for (char c : text) key(static_cast<unsigned char>(c));
}

void TestBackend::typeOutside(char32_t u) {
  key(kOutsideCharacter(u));
}

void TestBackend::extendedKey(int scan) {
  key(0);
  key(scan);
}

void TestBackend::mouse(unsigned buttons, int column, int row) {
  script_.push_back({Event::Kind::Mouse, 0, {buttons, column, row}});
}

void TestBackend::click(int column, int row, unsigned button) {
  mouse(button, column, row);
  mouse(0, column, row);
}

void TestBackend::pause(int polls) {
  for (int i = 0; i < polls; ++i) script_.push_back({Event::Kind::Pause, 0, {}});
}

void TestBackend::idle() {
  // At the default limit the first 10000 idle polls in a row are answered and the 10001st throws.
  if (++idlePolls_ > idlePollLimit) {
    throw ScriptEnded("test script ended: polled " + std::to_string(idlePolls_) +
                      " times with nothing left to serve");
  }
}

void TestBackend::changed(Screen&) {
  ++changeCalls;
}

void TestBackend::refresh(Screen& screen) {
  ++refreshes;
  screen.changes = 0;
}

void TestBackend::beep(int hertz, int milliseconds) {
  beeps.push_back({hertz, milliseconds});
}

// A key stays queued for readKey, while a pause is used up by its one "no". A mouse change at the
// front also answers no but stays, and counts as an idle poll.
bool TestBackend::keyWaiting(Screen&) {
  if (!script_.empty()) {
    const Event& e = script_.front();
    if (e.kind == Event::Kind::Key) {
      served();
      return true;
    }
    if (e.kind == Event::Kind::Pause) {
      script_.pop_front();
      served();
      return false;
    }
  }
  idle();
  return false;
}

int TestBackend::readKey(Screen& screen) {
  refresh(screen);
  while (!script_.empty()) {
    Event e = script_.front();
    script_.pop_front();
    // The pointer still moves to the skipped position, but buttons down there stay unheard until
    // released.
    if (e.kind == Event::Kind::Mouse) forget(e.mouse);
    if (e.kind == Event::Kind::Key) {
      served();
      return e.code;
    }
  }
  throw ScriptEnded("test script ended: readKey with no key left");
}

int TestBackend::mouseStart() {
  mouseStarted = mouseButtons > 0;
  pointerCounter_ = -1;
  return mouseButtons;
}

void TestBackend::mouseStop() {
  pointerCounter_ = -1;
}

void TestBackend::mouseShow() {
  ++showCalls;
  // Shows do not add up beyond 0, but hides do: after two hides from 0 the counter is -2 and needs
  // two shows.
  if (pointerCounter_ < 0) ++pointerCounter_;
}

void TestBackend::mouseHide() {
  ++hideCalls;
  --pointerCounter_;
}

MouseReading TestBackend::mouseRead() {
  if (!script_.empty() && script_.front().kind == Event::Kind::Mouse) {
    mouseNow_ = script_.front().mouse;
    // A button leaves unheard_ once a reading has it up. With button 1 unheard, a reading of 3
    // reports 2; after a reading of 0, the next press of 1 is reported.
    unheard_ &= mouseNow_.buttons;
    script_.pop_front();
    served();
  } else {
    idle();
  }
  return {mouseNow_.buttons & ~unheard_, mouseNow_.column, mouseNow_.row};
}

void TestBackend::forget(const MouseReading& reading) {
  mouseNow_ = reading;
  unheard_ = reading.buttons;
}

void TestBackend::mouseForget() {
  while (!script_.empty() && script_.front().kind == Event::Kind::Mouse) {
    forget(script_.front().mouse);
    script_.pop_front();
    served();
  }
  // This also silences a button that mouseRead has already reported and that is still down.
  unheard_ = mouseNow_.buttons;
}

std::string rowText(const Screen& screen, int row, int from, int to) {
  std::string text;
  for (int c = from; c < to; ++c) {
    const Cell& cell = screen.cells[row][c];
    if (cell.u == kRightHalf) continue;
    if (cell.u != 0) {
      appendUnicode(text, cell.u);
    } else {
      appendUtf8(text, cell.ch);
    }
  }
  return text;
}

std::string rowAttrs(const Screen& screen, int row, int from, int to,
                     std::initializer_list<std::pair<unsigned char, char>> legend) {
  std::string out;
  for (int c = from; c < to; ++c) {
    char mark = '?';
    for (const auto& [attr, ch] : legend) {
      if (screen.cells[row][c].attr == attr) mark = ch;
    }
    out.push_back(mark);
  }
  return out;
}
