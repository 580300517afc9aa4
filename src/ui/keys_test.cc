// Key decoding as a table: terminal input (characters, named keys, the end of a wait) in, the
// program's key codes out: character codes, or 0 and a scan code.
#include "ui/keys.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Input pieces: the characters of a text, a named key, the end of the wait.
std::vector<TermInput> chars(const std::u32string& text) {
  std::vector<TermInput> out;
  for (char32_t c : text) out.push_back(TermInput::character(c));
  return out;
}
std::vector<TermInput> name(std::string_view n) {
  return {TermInput::named(n)};
}
const std::vector<TermInput> kIdle = {TermInput::idle()};

std::vector<TermInput> operator+(std::vector<TermInput> a, const std::vector<TermInput>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<int> decode(const std::vector<TermInput>& input) {
  KeyDecoder decoder;
  std::vector<int> out;
  for (const TermInput& in : input) decoder.feed(in, out);
  return out;
}

struct Case {
  const char* what;
  std::vector<TermInput> input;
  std::vector<int> codes;
};

TEST(KeyDecoding, Table) {
  using V = std::vector<int>;
  constexpr int P = key::kPasted;
  const Case cases[] = {
      // Ordinary keys.
      {"letter", chars(U"a"), V{'a'}},
      {"Enter", chars(U"\r"), V{13}},
      {"line feed as Enter", chars(U"\n"), V{13}},
      {"Tab", chars(U"\t"), V{9}},
      {"Backspace as DEL", chars(U"\x7f"), V{8}},
      {"Backspace as ^H", chars(U"\b"), V{8}},
      {"Backspace named", name("KEY_BACKSPACE"), V{8}},
      {"keypad Enter named", name("KEY_ENTER"), V{13}},
      {"Ctrl-A", chars(U"\x01"), V{1}},
      {"NUL gives nothing", chars(std::u32string(1, U'\0')), V{}},
      // Typed characters beyond ASCII become code page 437 codes.
      {"e acute", chars(U"é"), V{130}},
      {"u umlaut", chars(U"ü"), V{129}},
      {"light shade", chars(U"░"), V{176}},
      {"not in the code page", chars(U"€"), V{'?'}},
      // Esc: alone only when nothing follows at once. Esc with a key at once after it is Alt
      // and that key: one key that no screen knows, never Esc and never the key itself.
      {"Esc alone", chars(U"\x1b") + kIdle, V{27}},
      {"Esc, the wait, a letter", chars(U"\x1b") + kIdle + chars(U"x"), V{27, 'x'}},
      {"Alt+x", chars(U"\x1bx"), V{0, 255}},
      {"Alt+x, then a letter", chars(U"\x1bxy"), V{0, 255, 'y'}},
      {"Alt+Enter", chars(U"\x1b\r"), V{0, 255}},
      {"Alt+e acute", chars(U"\x1bé"), V{0, 255}},
      {"Alt and a named key", chars(U"\x1b") + name("KEY_UP"), V{0, 255}},
      {"Alt+Esc", chars(U"\x1b\x1b") + kIdle, V{0, 255}},
      {"Alt+Esc, then Esc", chars(U"\x1b\x1b\x1b") + kIdle, V{0, 255, 27}},
      {"Alt and a sequence", chars(U"\x1b\x1b[A"), V{0, 255}},
      {"Alt and an SS3 key", chars(U"\x1b\x1bOP"), V{0, 255}},
      {"Alt and a console F key", chars(U"\x1b\x1b[[A"), V{0, 255}},
      {"Alt and a sequence cut off", chars(U"\x1b\x1b[1") + kIdle + chars(U"x"), V{'x'}},
      {"Alt before a mouse report", chars(U"\x1b\x1b[M !!a"), V{'a'}},
      // Keys the terminal library names.
      {"F1", name("KEY_F(1)"), V{0, 59}},
      {"F10", name("KEY_F(10)"), V{0, 68}},
      {"F11", name("KEY_F(11)"), V{0, 133}},
      {"F12", name("KEY_F(12)"), V{0, 134}},
      {"Home", name("KEY_HOME"), V{0, 71}},
      {"Up", name("KEY_UP"), V{0, 72}},
      {"PgUp", name("KEY_PPAGE"), V{0, 73}},
      {"Left", name("KEY_LEFT"), V{0, 75}},
      {"Right", name("KEY_RIGHT"), V{0, 77}},
      {"End", name("KEY_END"), V{0, 79}},
      {"Down", name("KEY_DOWN"), V{0, 80}},
      {"PgDn", name("KEY_NPAGE"), V{0, 81}},
      {"Ins", name("KEY_IC"), V{0, 82}},
      {"Del", name("KEY_DC"), V{0, 83}},
      {"keypad Home", name("KEY_A1"), V{0, 71}},
      {"Shift-Tab", name("KEY_BTAB"), V{0, 15}},
      {"Shift-F1 is unknown", name("KEY_F(13)"), V{}},
      {"Ctrl-Left is unknown", name("kLFT5"), V{}},
      {"nameless key", name(""), V{}},
      {"malformed name", name("KEY_F(1x)"), V{}},
      // Escape sequences the terminal library did not know.
      {"CSI Up", chars(U"\x1b[A"), V{0, 72}},
      {"CSI Down", chars(U"\x1b[B"), V{0, 80}},
      {"CSI Ctrl-Right", chars(U"\x1b[1;5C"), V{0, 77}},
      {"CSI Left", chars(U"\x1b[D"), V{0, 75}},
      {"CSI Home", chars(U"\x1b[H"), V{0, 71}},
      {"CSI End", chars(U"\x1b[F"), V{0, 79}},
      {"SS3 F1", chars(U"\x1bOP"), V{0, 59}},
      {"SS3 F4", chars(U"\x1bOS"), V{0, 62}},
      {"SS3 Up", chars(U"\x1bOA"), V{0, 72}},
      {"SS3 keypad Enter", chars(U"\x1bOM"), V{13}},
      {"SS3 keypad 1", chars(U"\x1bOq"), V{'1'}},
      {"VT220 Home", chars(U"\x1b[1~"), V{0, 71}},
      {"VT220 Ins", chars(U"\x1b[2~"), V{0, 82}},
      {"VT220 Del", chars(U"\x1b[3~"), V{0, 83}},
      {"VT220 End", chars(U"\x1b[4~"), V{0, 79}},
      {"VT220 PgUp", chars(U"\x1b[5~"), V{0, 73}},
      {"VT220 PgDn", chars(U"\x1b[6~"), V{0, 81}},
      {"rxvt Home", chars(U"\x1b[7~"), V{0, 71}},
      {"F5", chars(U"\x1b[15~"), V{0, 63}},
      {"F6", chars(U"\x1b[17~"), V{0, 64}},
      {"F10", chars(U"\x1b[21~"), V{0, 68}},
      {"Shift-Del", chars(U"\x1b[3;2~"), V{0, 83}},
      {"console F1", chars(U"\x1b[[A"), V{0, 59}},
      {"console F5", chars(U"\x1b[[E"), V{0, 63}},
      {"CSI Shift-Tab", chars(U"\x1b[Z"), V{0, 15}},
      // Unknown and broken input gives nothing and spoils nothing after it.
      {"unknown VT220 key", chars(U"\x1b[99~a"), V{'a'}},
      {"unknown final", chars(U"\x1b[1;5Xa"), V{'a'}},
      {"SGR mouse report", chars(U"\x1b[<0;10;5Ma"), V{'a'}},
      {"old mouse report", chars(U"\x1b[M !!a"), V{'a'}},
      {"overlong sequence", chars(U"\x1b[" + std::u32string(40, U'1') + U"~b"), V{'b'}},
      {"cut off by the wait", chars(U"\x1b[1") + kIdle + chars(U"x"), V{'x'}},
      {"cut off by Esc", chars(U"\x1b[\x1b[B"), V{0, 80}},
      {"cut off by a named key", chars(U"\x1b[") + name("KEY_UP"), V{0, 72}},
      {"cut off by Enter", chars(U"\x1b[1\r"), V{13}},
      {"SS3 cut off", chars(U"\x1bO") + kIdle, V{}},
      {"console F cut off", chars(U"\x1b[[") + kIdle + chars(U"z"), V{'z'}},
      // A paste is text: its characters carry the paste's flag, every line end (CR, LF or
      // CR LF) and every other control character is one blank, and nothing in it is a key.
      {"a paste", chars(U"\x1b[200~a\rb\r\nc\nd\te\x1b[201~f"),
       V{'a' | P, ' ' | P, 'b' | P, ' ' | P, 'c' | P, ' ' | P, 'd' | P, ' ' | P, 'e' | P, 'f'}},
      {"a paste beyond ASCII", chars(U"\x1b[200~é€\x1b[201~"), V{130 | P, '?' | P}},
      {"an escape in a paste", chars(U"\x1b[200~\x1b[20x\x1b\x1b[201~"),
       V{' ' | P, '[' | P, '2' | P, '0' | P, 'x' | P, ' ' | P}},
      {"keys in a paste", chars(U"\x1b[200~") + name("KEY_UP") + chars(U"\x1bOA\r\x1b[201~"),
       V{' ' | P, 'O' | P, 'A' | P, ' ' | P}},
      {"a paste's end after waits",
       chars(U"\x1b[200~a\x1b") + kIdle + chars(U"[20") + kIdle + chars(U"1~b"), V{'a' | P, 'b'}},
      {"an end without a start", chars(U"\x1b[201~x"), V{'x'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.input), c.codes) << c.what;
}

TEST(KeyDecoding, EscIsHeldOnlyUntilTheWaitEnds) {
  KeyDecoder decoder;
  std::vector<int> out;
  decoder.feed(TermInput::character(27), out);
  EXPECT_TRUE(decoder.holding());
  EXPECT_TRUE(decoder.holdingEsc());
  EXPECT_TRUE(out.empty());
  decoder.feed(TermInput::idle(), out);
  EXPECT_FALSE(decoder.holding());
  EXPECT_EQ(out, std::vector<int>{27});
  // Inside a paste nothing is held, an escape there neither: the end of a paste may come late.
  for (char32_t c : std::u32string(U"\x1b[200~x\x1b")) decoder.feed(TermInput::character(c), out);
  EXPECT_FALSE(decoder.holding());
}

// Whatever arrives, every code is a byte, every 0 is followed by a scan code, and the decoder
// ends up empty once the input stops.
TEST(KeyDecoding, ArbitraryInputGivesWellFormedCodes) {
  std::mt19937 random(1234);
  const char32_t alphabet[] = {0x1b, '[',  'O',  ';', '1', '5',  '~',    'A',     'M',
                               'a',  '\r', 0x7f, 0,   '<', 0xe9, 0x20ac, 0x10ffff};
  const std::string_view names[] = {"KEY_UP", "KEY_F(3)", "KEY_F(99)", "", "KEY_RESIZE"};
  KeyDecoder decoder;
  std::vector<int> out;
  for (int i = 0; i < 20000; ++i) {
    const unsigned r = random();
    if (r % 23 == 0) {
      decoder.feed(TermInput::idle(), out);
    } else if (r % 19 == 0) {
      decoder.feed(TermInput::named(names[r / 19 % std::size(names)]), out);
    } else {
      decoder.feed(TermInput::character(alphabet[r / 23 % std::size(alphabet)]), out);
    }
  }
  decoder.feed(TermInput::idle(), out);
  EXPECT_FALSE(decoder.holding());
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_GE(out[i], 0);
    ASSERT_LE(out[i], 255);
    if (out[i] == 0) {
      ASSERT_LT(i + 1, out.size());
      ASSERT_GT(out[++i], 0);
    }
  }
}

}  // namespace
