// Key decoding: from what the terminal delivers (typed characters, keys the terminal library
// recognised and named, escape sequences it did not know) to the program's key codes: a
// character code 1-255 of code page 437, or 0 followed by a PC keyboard scan code.
#pragma once

#include <string_view>
#include <vector>

namespace key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
// Scan codes, the second code of an extended key.
inline constexpr int kShiftTab = 15;
inline constexpr int kF1 = 59;  // F1-F10 are 59-68
inline constexpr int kF3 = 61;
inline constexpr int kF10 = 68;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPgUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kCentre = 76;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPgDn = 81;
inline constexpr int kIns = 82;
inline constexpr int kDel = 83;
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;
// A key that no PC key gives and no screen knows: what Alt and a key (Esc and that key at once)
// become, so that it is refused rather than taken as Esc.
inline constexpr int kUnknown = 255;
// Carried by the code of a character that arrived inside a paste (bracketed by the terminal), so
// that only a text field takes it; no screen sees the flag.
inline constexpr int kPasted = 1 << 30;
}  // namespace key

// One thing the terminal delivered: a typed character (Unicode), a key the terminal library
// recognised, under the name the library gives it ("KEY_F(1)", "KEY_UP"), or the news that no
// further input came within the short wait after an Esc.
struct TermInput {
  enum class Kind { Char, Named, Idle };
  Kind kind = Kind::Idle;
  char32_t ch = 0;
  std::string_view name;

  static TermInput character(char32_t c) { return {Kind::Char, c, {}}; }
  static TermInput named(std::string_view n) { return {Kind::Named, 0, n}; }
  static TermInput idle() { return {}; }
};

// Turns terminal input into key codes. An Esc is held back until the next input shows whether
// it starts an escape sequence; an Esc with anything else at once after it is Alt and that key,
// one extended key kUnknown; unknown keys and sequences give no code at all, and a sequence cut
// short by Idle or by something that cannot belong to it is dropped.
// A paste, between Esc [ 200 ~ and Esc [ 201 ~, is text and never keys: each character gives its
// code with key::kPasted, a line end (CR, LF or CR LF) and every other control character one
// blank; keys that the terminal library names inside it give nothing.
class KeyDecoder {
 public:
  // Takes one input and appends the key codes it completes to out.
  void feed(const TermInput& in, std::vector<int>& out);
  // An Esc or a part of an escape sequence is held back, waiting for more input. Inside a paste
  // nothing is held: the rest of it, its end included, may come at any later time.
  bool holding() const {
    return state_ != State::Ground && state_ != State::Paste && state_ != State::PasteEsc;
  }
  // What is held back is a lone Esc so far.
  bool holdingEsc() const { return state_ == State::Esc; }

 private:
  enum class State { Ground, Esc, Csi, ConsoleF, Ss3, MouseBytes, Paste, PasteEsc };
  static constexpr int kMaxParams = 16;

  void ground(const TermInput& in, std::vector<int>& out);
  void finish(State sequence, char final, std::vector<int>& out);
  void pasted(const TermInput& in, std::vector<int>& out);
  void pastedCharacter(char32_t c, std::vector<int>& out);

  State state_ = State::Ground;
  char params_[kMaxParams] = {};
  int paramLength_ = 0;
  bool overflow_ = false;
  bool alt_ = false;  // an Esc came at once before the Esc or sequence now held
  int mouseBytesLeft_ = 0;
  int pasteEndMatched_ = 0;    // characters of the paste's end after its Esc seen so far
  bool pasteAfterCr_ = false;  // the last pasted character was a carriage return
};
