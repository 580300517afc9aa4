// Key decoding. The scan codes are those of the PC keyboard; the escape sequences are the ones
// terminals in use send (xterm and its kin, VT220, the Linux console, rxvt). Modifiers in a
// sequence are ignored: Ctrl-Right is taken as Right.
#include "ui/keys.h"

#include "platform/cp437.h"

namespace {

// What follows the Esc of a paste's end, and the parameter of its start.
constexpr std::u32string_view kPasteEnd = U"[201~";
constexpr int kPasteStart = 200;

struct NamedKey {
  std::string_view name;
  int code;  // character code, or scan code when extended
  bool extended;
};

constexpr NamedKey kNamedKeys[] = {
    {"KEY_HOME", key::kHome, true},
    {"KEY_A1", key::kHome, true},
    {"KEY_UP", key::kUp, true},
    {"KEY_PPAGE", key::kPgUp, true},
    {"KEY_A3", key::kPgUp, true},
    {"KEY_LEFT", key::kLeft, true},
    {"KEY_B2", key::kCentre, true},
    {"KEY_RIGHT", key::kRight, true},
    {"KEY_END", key::kEnd, true},
    {"KEY_C1", key::kEnd, true},
    {"KEY_DOWN", key::kDown, true},
    {"KEY_NPAGE", key::kPgDn, true},
    {"KEY_C3", key::kPgDn, true},
    {"KEY_IC", key::kIns, true},
    {"KEY_DC", key::kDel, true},
    {"KEY_BTAB", key::kShiftTab, true},
    {"KEY_BACKSPACE", key::kBackspace, false},
    {"KEY_ENTER", key::kEnter, false},
};

// Scan code of function key n (1-12), 0 for others.
int functionKey(int n) {
  if (n >= 1 && n <= 10) return key::kF1 + n - 1;
  if (n == 11) return key::kF11;
  if (n == 12) return key::kF12;
  return 0;
}

void extended(std::vector<int>& out, int scan) {
  if (scan == 0) return;
  out.push_back(0);
  out.push_back(scan);
}

void named(std::string_view name, std::vector<int>& out) {
  constexpr std::string_view kF = "KEY_F(";
  if (name.starts_with(kF) && name.ends_with(")")) {
    std::string_view digits = name.substr(kF.size(), name.size() - kF.size() - 1);
    int n = 0;
    for (char d : digits) n = (d >= '0' && d <= '9' && n < 100) ? n * 10 + (d - '0') : 100;
    extended(out, functionKey(n));
    return;
  }
  for (const NamedKey& k : kNamedKeys) {
    if (k.name != name) continue;
    if (k.extended) {
      extended(out, k.code);
    } else {
      out.push_back(k.code);
    }
    return;
  }
}

// The code of a typed character; 0 when it gives none.
int characterCode(char32_t u) {
  if (u == 0) return 0;
  if (u == '\n') return key::kEnter;      // Ctrl-J, and Enter on terminals that send a line feed
  if (u == 0x7F) return key::kBackspace;  // what the Backspace key sends on most terminals
  if (u < 0x80) return static_cast<int>(u);
  return cp437FromUnicode(u);
}

// Scan code of "CSI n ~" (VT220 editing and function keys), 0 for others.
int tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return key::kHome;
    case 2:
      return key::kIns;
    case 3:
      return key::kDel;
    case 4:
    case 8:
      return key::kEnd;
    case 5:
      return key::kPgUp;
    case 6:
      return key::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return functionKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return functionKey(n - 11);
    case 23:
    case 24:
      return functionKey(n - 12);
    default:
      return 0;
  }
}

// Scan code of a sequence ending in a letter (cursor keys, F1-F4), 0 for others.
int letterKey(char final) {
  switch (final) {
    case 'A':
    case 'a':
      return key::kUp;
    case 'B':
    case 'b':
      return key::kDown;
    case 'C':
    case 'c':
      return key::kRight;
    case 'D':
    case 'd':
      return key::kLeft;
    case 'E':
    case 'G':
      return key::kCentre;
    case 'H':
      return key::kHome;
    case 'F':
      return key::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return functionKey(final - 'P' + 1);
    case 'Z':
      return key::kShiftTab;
    default:
      return 0;
  }
}

bool isParamByte(char32_t c) {
  return c >= 0x20 && c <= 0x3F;
}
bool isFinalByte(char32_t c) {
  return c >= 0x40 && c <= 0x7E;
}

}  // namespace

void KeyDecoder::feed(const TermInput& in, std::vector<int>& out) {
  const bool isChar = in.kind == TermInput::Kind::Char;
  switch (state_) {
    case State::Ground:
      ground(in, out);
      return;
    case State::Esc:
      if (isChar && in.ch == '[') {
        state_ = State::Csi;
        paramLength_ = 0;
        overflow_ = false;
        return;
      }
      if (isChar && in.ch == 'O') {
        state_ = State::Ss3;
        paramLength_ = 0;
        overflow_ = false;
        return;
      }
      if (in.kind == TermInput::Kind::Idle) {
        // Nothing came within the wait: the Esc key itself, or Alt+Esc.
        if (alt_) {
          extended(out, key::kUnknown);
        } else {
          out.push_back(key::kEsc);
        }
        alt_ = false;
        state_ = State::Ground;
        return;
      }
      if (isChar && in.ch == static_cast<char32_t>(key::kEsc) && !alt_) {
        alt_ = true;  // Alt+Esc, or Alt and a key whose sequence follows
        return;
      }
      // Alt and a key: the terminal sent Esc and the key at once. It must never act as Esc.
      extended(out, key::kUnknown);
      state_ = State::Ground;
      alt_ = false;
      if (isChar && in.ch == static_cast<char32_t>(key::kEsc)) state_ = State::Esc;
      return;
    case State::Csi:
    case State::Ss3:
      if (isChar && state_ == State::Csi && in.ch == '[' && paramLength_ == 0 && !overflow_) {
        state_ = State::ConsoleF;
        return;
      }
      if (isChar && in.ch != '$' && isParamByte(in.ch)) {
        if (paramLength_ < kMaxParams) {
          params_[paramLength_++] = static_cast<char>(in.ch);
        } else {
          overflow_ = true;
        }
        return;
      }
      if (isChar && (isFinalByte(in.ch) || in.ch == '$')) {
        const State sequence = state_;
        state_ = State::Ground;
        const std::size_t before = out.size();
        if (!overflow_) finish(sequence, static_cast<char>(in.ch), out);
        // A key with Alt is none that a screen knows; a mouse report stays a mouse report.
        if (alt_ && out.size() > before) {
          out.resize(before);
          extended(out, key::kUnknown);
        }
        alt_ = false;
        return;
      }
      break;
    case State::ConsoleF:
      if (isChar && isFinalByte(in.ch)) {
        state_ = State::Ground;
        if (in.ch >= 'A' && in.ch <= 'E') {
          extended(out, alt_ ? key::kUnknown : functionKey(static_cast<int>(in.ch - 'A') + 1));
        }
        alt_ = false;
        return;
      }
      break;
    case State::MouseBytes:
      if (isChar) {
        if (--mouseBytesLeft_ == 0) state_ = State::Ground;
        return;
      }
      break;
    case State::Paste:
      pasted(in, out);
      return;
    case State::PasteEsc:
      if (!isChar) return;  // the rest of the end may come later
      if (in.ch == kPasteEnd[pasteEndMatched_]) {
        if (++pasteEndMatched_ == static_cast<int>(kPasteEnd.size())) state_ = State::Ground;
        return;
      }
      // No end after all: the escape and what came after it are pasted text.
      state_ = State::Paste;
      pastedCharacter(static_cast<char32_t>(key::kEsc), out);
      for (int i = 0; i < pasteEndMatched_; ++i) pastedCharacter(kPasteEnd[i], out);
      pasted(in, out);
      return;
  }
  // The sequence was cut short: drop it, and take what came as new input.
  state_ = State::Ground;
  alt_ = false;
  if (in.kind != TermInput::Kind::Idle) ground(in, out);
}

void KeyDecoder::ground(const TermInput& in, std::vector<int>& out) {
  if (in.kind == TermInput::Kind::Named) {
    named(in.name, out);
    return;
  }
  if (in.kind != TermInput::Kind::Char) return;
  if (in.ch == static_cast<char32_t>(key::kEsc)) {
    state_ = State::Esc;
    return;
  }
  if (int code = characterCode(in.ch)) out.push_back(code);
}

void KeyDecoder::pasted(const TermInput& in, std::vector<int>& out) {
  if (in.kind != TermInput::Kind::Char) return;
  if (in.ch == static_cast<char32_t>(key::kEsc)) {
    state_ = State::PasteEsc;
    pasteEndMatched_ = 0;
    return;
  }
  pastedCharacter(in.ch, out);
}

void KeyDecoder::pastedCharacter(char32_t c, std::vector<int>& out) {
  const bool afterCr = pasteAfterCr_;
  pasteAfterCr_ = c == '\r';
  if (c == '\n' && afterCr) return;
  if (c < 0x20 || c == 0x7F) {
    out.push_back(' ' | key::kPasted);
  } else if (int code = characterCode(c)) {
    out.push_back(code | key::kPasted);
  }
}

void KeyDecoder::finish(State sequence, char final, std::vector<int>& out) {
  if (sequence == State::Ss3) {
    // Application keypad: Enter and the keys of the numeric keypad.
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    if (final == 'M') {
      out.push_back(key::kEnter);
    } else if (final >= 'j' && final <= 'y') {
      out.push_back(kKeypad[final - 'j']);
    } else if (final == 'X') {
      out.push_back('=');
    } else {
      extended(out, letterKey(final));
    }
    return;
  }
  if (final == 'M' && paramLength_ == 0) {
    // A mouse report in the old form: three bytes of button and position follow.
    state_ = State::MouseBytes;
    mouseBytesLeft_ = 3;
    return;
  }
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    int n = 0;
    for (int i = 0; i < paramLength_ && params_[i] >= '0' && params_[i] <= '9' && n < 1000; ++i) {
      n = n * 10 + (params_[i] - '0');
    }
    if (final == '~' && n == kPasteStart && paramLength_ == 3) {
      state_ = State::Paste;
      pasteAfterCr_ = false;
      return;
    }
    extended(out, tildeKey(n));
    return;
  }
  extended(out, letterKey(final));
}
