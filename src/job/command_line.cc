// Option parsing. Numbers are read as a C "%d" scan reads them and range-checked on their whole
// value, so no argument can wrap around into range.
#include "job/command_line.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/settings_block.h"
#include "base/termination.h"
#include "layout/headers.h"
#include "platform/cp437.h"
#include "platform/text_encoding.h"

namespace {

constexpr long long kNoNumber = -1;

// An optional sign and the digits after it (leading white space skipped); kNoNumber when there
// are no digits. Large values saturate, so they stay out of every range.
long long scanNumber(const char* text) {
  while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  if (!std::isdigit(static_cast<unsigned char>(*text))) return kNoNumber;
  long long value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    if (value < 1000000000000LL) value = value * 10 + (*text - '0');
  }
  return negative ? -value : value;
}

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// n from the rest of the option, which must lie in [low, high], else the run ends with code.
int rangedNumber(const char* arg, const char* rest, int low, int high, int code) {
  long long n = scanNumber(rest);
  if (n < low || n > high) terminate(code, arg);
  return static_cast<int>(n);
}

void marginOption(Settings& s, const char* arg, const char* rest) {
  int* field = nullptr;
  switch (upper(rest[0])) {
    case 'T':
      field = &s.topMargin;
      break;
    case 'B':
      field = &s.bottomMargin;
      break;
    case 'L':
      field = &s.leftMargin;
      break;
    case 'R':
      field = &s.rightMargin;
      break;
    default:
      terminate(12, arg);
  }
  long long n = scanNumber(rest + 1);
  if (n == kNoNumber) n = 0;
  if (n < 100 || n > 500) terminate(13, arg);
  *field = static_cast<int>(n);
}

// --encoding=NAME: the character set of the input files, a name that iconv reads ("auto": each
// line decides). A name it does not know ends the run before anything is opened; `shown` is the
// option as typed.
void encodingOption(Settings& s, const std::string& shown, std::string_view name) {
  if (!textEncodingKnown(name)) {
    terminate(4, shown.c_str(),
              "No character set of that name: the names are iconv's (iconv -l lists them), such "
              "as utf-8, cp437, latin1, cp1252, latin9; auto reads each line as UTF-8 when it "
              "is, else as code page 437");
  }
  s.encoding = name;
}

struct Negation {
  char letter;
  void (*apply)(Settings&);
};

constexpr Negation kNegations[] = {
    {'B', [](Settings& s) { s.breakOnNewFile = false; }},
    {'E', [](Settings& s) { s.sides = Sides::Both; }},
    {'F', [](Settings& s) { s.respectFormfeeds = false; }},
    {'G', [](Settings& s) { s.gridLines = false; }},
    {'J', [](Settings& s) { s.justify = false; }},
    {'M', [](Settings& s) { s.showMenu = false; }},
    {'O', [](Settings& s) { s.sides = Sides::Both; }},
    {'P', [](Settings& s) { s.permanentFont = false; }},
    {'R', [](Settings& s) { s.residentFont = false; }},
    {'W', [](Settings& s) { s.wrap = false; }},
    {'Z', [](Settings& s) { s.zigzag = false; }},
};

void nOption(Settings& settings, const char* rest) {
  if (upper(rest[0]) == 'O' && rest[1] != '\0') {
    for (const Negation& n : kNegations) {
      if (n.letter == upper(rest[1])) {
        n.apply(settings);
        return;
      }
    }
  }
  // Any other text after the N names a user soft font, up to 126 characters as typed.
  std::size_t n = std::strlen(rest);
  if (n > kUserFontFileSize - 1) n = kUserFontFileSize - 1;
  std::memcpy(settings.userFontFile, rest, n);
  settings.userFontFile[n] = '\0';
}

// A whole value that is a decimal number (an optional sign, digits, nothing after them).
bool wholeNumber(const char* text, long long* value) {
  const char* digits = text[0] == '-' || text[0] == '+' ? text + 1 : text;
  if (*digits == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits)) return false;
  *value = scanNumber(text);
  return true;
}

void rangedValue(const char* arg, const char* value, int low, int high, int* field,
                 const char* note) {
  long long n = 0;
  if (!wholeNumber(value, &n) || n < low || n > high) terminate(4, arg, note);
  *field = static_cast<int>(n);
}

constexpr struct {
  const char* name;
  Sides sides;
} kSidesNames[] = {
    {"duplex-side", Sides::DuplexSideEdge},
    {"duplex-top", Sides::DuplexTopEdge},
    {"odd", Sides::OddOnly},
    {"even", Sides::EvenOnly},
    {"both", Sides::Both},
};

void sidesOption(Settings& s, const char* arg, const char* value) {
  for (const auto& n : kSidesNames) {
    if (std::strcmp(value, n.name) == 0) {
      s.sides = n.sides;
      return;
    }
  }
  terminate(4, arg, "--sides takes both, odd, even, duplex-side or duplex-top");
}

// --header-line=N:TEXT, N from 1 (top of each sheet 1-5, top of each box 6-10, bottom of each
// sheet 11-15); the text is the line's whole 80 characters, padded with blanks.
void headerLineOption(Settings& s, const char* arg, const char* value) {
  const char* colon = std::strchr(value, ':');
  long long n = 0;
  const std::string number(value, colon ? colon - value : 0);
  if (!colon || !wholeNumber(number.c_str(), &n) || n < 1 || n > kHeaderLineCount) {
    terminate(4, arg, "--header-line takes N:TEXT, N from 1 to 15");
  }
  if (std::strlen(colon + 1) > kHeaderLineLength) {
    terminate(4, arg, "A header line holds at most 80 characters");
  }
  copyField80(s.headerLines.line[n - 1].text, colon + 1, true);
}

void option(Settings& s, const char* arg) {
  const char* rest = arg[1] != '\0' ? arg + 2 : arg + 1;
  switch (upper(arg[1])) {
    case 'B':
      s.breakOnNewFile = true;
      break;
    case '1':
      s.doubleSpaced = false;
      break;
    case '2':
      s.doubleSpaced = true;
      break;
    case 'C':
      s.columns = rangedNumber(arg, rest, kBoxCountRange.low, kBoxCountRange.high, 10);
      break;
    case 'D':
      s.deviceName = rest;
      break;
    case 'E':
      s.sides = Sides::EvenOnly;
      break;
    case 'F':
      s.respectFormfeeds = true;
      break;
    case 'G':
      s.gridLines = true;
      break;
    case 'I':
      s.fontId = rangedNumber(arg, rest, 0, 32767, 2);
      break;
    case 'J':
      s.justify = true;
      break;
    case 'L':
      s.leading = rangedNumber(arg, rest, 0, 999, 11);
      break;
    case 'M':
      if (rest[0] == '\0') {
        s.showMenu = true;
      } else {
        marginOption(s, arg, rest);
      }
      break;
    case 'N':
      nOption(s, rest);
      break;
    case 'O':
      s.sides = Sides::OddOnly;
      break;
    case 'P':
      s.permanentFont = true;
      break;
    case 'R':
      if (rest[0] == '\0') {
        s.residentFont = true;
      } else {
        s.rows = rangedNumber(arg, rest, kBoxCountRange.low, kBoxCountRange.high, 9);
      }
      break;
    case 'S':
      s.paperSize = turnedPaper(rangedNumber(arg, rest, 1, 4, 7), s.paperTurn);
      break;
    case 'T':
      s.tabSize = rangedNumber(arg, rest, 1, 9, 6);
      break;
    case 'W':
      s.wrap = true;
      break;
    case 'X':
      s.sides = Sides::DuplexSideEdge;
      break;
    case 'Z':
      s.zigzag = true;
      break;
    default:
      terminate(4, arg);
  }
}

// The options of two dashes. Each is one entry: its name, whether it takes a value, and what it
// does. A value comes after "=", or, for an option that must have one, as the next argument
// ("--copies 3"); an option whose value may be left out takes one only after "=", so that the
// next argument stays a file ("--highlight notes.c").
enum class Takes { Nothing, Value, OptionalValue };

// One command line as it is applied: the header lines it has given each kind so far.
struct CommandLine {
  Settings& settings;
  SourceStyles& styles;
  OptionSource& source;
};

struct LongOption {
  std::string_view name;  // after the two dashes
  Takes takes;
  const char* value;  // what the value is, for the note of a missing one: "N", "TEXT"
  // `shown` is the option as typed, its value included, for the messages.
  void (*apply)(CommandLine& line, const std::string& shown, std::string_view value);
};

[[noreturn]] void badValue(const std::string& shown, const std::string& why) {
  terminate(4, shown.c_str(), why);
}

// A whole number of digits and nothing else, within [low, high]; -1 when it is none.
long long wholeNumber(std::string_view text, long long low, long long high) {
  if (text.empty() || text.size() > 9) return -1;
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n >= low && n <= high ? n : -1;
}

constexpr int kMostSheet = 999999;

// "3-5,8" and "3-" (from 3 to the end): sheets counted from 1, each range from its first to its
// last. False for anything else.
bool readSheetRanges(std::string_view text, std::vector<std::pair<int, int>>* ranges) {
  ranges->clear();
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view part = text.substr(at, comma - at);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    const std::size_t dash = part.find('-');
    const long long first = wholeNumber(part.substr(0, dash), 1, kMostSheet);
    long long last = first;
    if (dash != std::string_view::npos) {
      const std::string_view end = part.substr(dash + 1);
      last = end.empty() ? std::numeric_limits<int>::max() : wholeNumber(end, 1, kMostSheet);
    }
    if (first < 0 || last < first) return false;
    ranges->emplace_back(static_cast<int>(first), static_cast<int>(last));
    at = comma + 1;
  }
  return true;
}

constexpr const char* kHeaderOptions[3] = {"--sheet-header", "--box-header", "--sheet-footer"};

void blankHeaderKind(Settings& s, int kind) {
  for (int i = 0; i < 5; ++i) {
    HeaderLine& line = s.headerLines.line[kind * 5 + i];
    std::memset(line.text, ' ', kHeaderLineLength);
    line.text[kHeaderLineLength] = '\0';
  }
}

// A header line of a kind, as the header editor holds one: the first line of a kind that the
// command line gives replaces the kind's stored lines, each further line is the next of the
// five; an empty text leaves the kind without lines. The text is taken as the file names are
// (UTF-8, else code page 437 bytes); a control byte would reach the printer as a command, so
// none is taken.
void headerLine(CommandLine& line, int kind, const std::string& shown, std::string_view text) {
  const std::string name = kHeaderOptions[kind];
  int& given = line.source.headerLinesGiven[kind];
  if (text.empty()) {
    blankHeaderKind(line.settings, kind);
    given = 0;
    return;
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
      badValue(shown, name + ": a header line holds no control characters");
    }
  }
  const std::string cp = toCp437(text);
  if (cp.size() > static_cast<std::size_t>(kHeaderLineLength)) {
    badValue(shown, name + ": a header line holds at most 80 characters, not " +
                        std::to_string(cp.size()));
  }
  if (given == 5) badValue(shown, name + ": at most five lines, one with each " + name);
  if (given == 0) blankHeaderKind(line.settings, kind);
  char* to = line.settings.headerLines.line[kind * 5 + given++].text;
  std::memcpy(to, cp.data(), cp.size());
}

constexpr LongOption kLongOptions[] = {
    {"numbers", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) { line.settings.numbers = true; }},
    {"encoding", Takes::Value, "NAME",
     [](CommandLine& line, const std::string& shown, std::string_view name) {
       encodingOption(line.settings, shown, name);
     }},
    {"highlight", Takes::OptionalValue, "LANG",
     [](CommandLine& line, const std::string& shown, std::string_view) {
       highlightOption(line.styles, shown.c_str());
     }},
    {"landscape", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       Settings& s = line.settings;
       s.paperTurn = PaperTurn::Landscape;
       s.paperSize = turnedPaper(s.paperSize, s.paperTurn);
     }},
    {"portrait", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       Settings& s = line.settings;
       s.paperTurn = PaperTurn::Portrait;
       s.paperSize = turnedPaper(s.paperSize, s.paperTurn);
     }},
    {"sheet-header", Takes::Value, "TEXT",
     [](CommandLine& line, const std::string& shown, std::string_view text) {
       headerLine(line, static_cast<int>(HeaderKind::SheetTop), shown, text);
     }},
    {"box-header", Takes::Value, "TEXT",
     [](CommandLine& line, const std::string& shown, std::string_view text) {
       headerLine(line, static_cast<int>(HeaderKind::BoxTop), shown, text);
     }},
    {"sheet-footer", Takes::Value, "TEXT",
     [](CommandLine& line, const std::string& shown, std::string_view text) {
       headerLine(line, static_cast<int>(HeaderKind::SheetBottom), shown, text);
     }},
    {"no-headers", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       for (int kind = 0; kind < 3; ++kind) {
         blankHeaderKind(line.settings, kind);
         line.source.headerLinesGiven[kind] = 0;
       }
     }},
    {"sheets", Takes::Value, "RANGES",
     [](CommandLine& line, const std::string& shown, std::string_view value) {
       if (!readSheetRanges(value, &line.settings.sideRanges)) {
         badValue(shown,
                  "--sheets takes sheet numbers and ranges such as 3-5,8, or 3- for the sheets "
                  "from 3 on; the job's first sheet is 1");
       }
     }},
    {"copies", Takes::Value, "N",
     [](CommandLine& line, const std::string& shown, std::string_view value) {
       const long long n = wholeNumber(value, 1, 999);
       if (n < 0) badValue(shown, "--copies takes a number of copies from 1 to 999");
       line.settings.copies = static_cast<int>(n);
     }},
    {"output", Takes::Value, "FILE",
     [](CommandLine& line, const std::string& shown, std::string_view value) {
       if (value.empty()) badValue(shown, "--output names the file or device that takes the job");
       line.settings.deviceName = value;
     }},
    {"no-numbers", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       line.settings.numbers = false;
     }},
    {"no-highlight", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       line.styles.requested = false;
       line.styles.language.clear();
     }},
    {"grey-bars", Takes::Value, "N",
     [](CommandLine& line, const std::string& shown, std::string_view v) {
       rangedValue(shown.c_str(), std::string(v).c_str(), 0, 5, &line.settings.greyBarLines,
                   "--grey-bars takes 0 (no grey bars) to 5");
     }},
    {"truncate", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       line.settings.truncate = true;
     }},
    {"no-truncate", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       line.settings.truncate = false;
     }},
    {"proportional", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       line.settings.proportional = true;
     }},
    {"no-proportional", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       line.settings.proportional = false;
     }},
    {"dot-commands", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       line.settings.dotCommands = true;
     }},
    {"no-dot-commands", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       line.settings.dotCommands = false;
     }},
    {"sides", Takes::Value, "SIDES",
     [](CommandLine& line, const std::string& shown, std::string_view v) {
       sidesOption(line.settings, shown.c_str(), std::string(v).c_str());
     }},
    {"paper", Takes::Value, "N",
     [](CommandLine& line, const std::string& shown, std::string_view v) {
       rangedValue(shown.c_str(), std::string(v).c_str(), 1, 8, &line.settings.paperSize,
                   "--paper takes 1-4, or 5-8 for the same papers turned (landscape)");
     }},
    {"builtin-font", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) {
       std::strcpy(line.settings.userFontFile, " ");
     }},
    {"header-line", Takes::Value, "N:TEXT",
     [](CommandLine& line, const std::string& shown, std::string_view v) {
       headerLineOption(line.settings, shown.c_str(), std::string(v).c_str());
     }},
    {"quiet", Takes::Nothing, nullptr,
     [](CommandLine& line, const std::string&, std::string_view) { line.settings.quiet = true; }},
};

// An argument of two dashes and a name, split into the option of the table it names and its
// value; `used` is the number of arguments it takes (2 when its value is the next one).
struct LongArgument {
  const LongOption* option = nullptr;  // none: no option of that name
  std::string shown;                   // as typed
  std::string_view value;
  bool hasValue = false;
  int used = 1;
};

LongArgument splitLong(int i, int argc, const char* const* argv) {
  LongArgument a;
  const std::string_view arg = argv[i];
  a.shown = arg;
  const std::size_t equals = arg.find('=');
  const std::string_view name =
      arg.substr(2, equals == std::string_view::npos ? equals : equals - 2);
  for (const LongOption& o : kLongOptions) {
    if (o.name == name) a.option = &o;
  }
  if (equals != std::string_view::npos) {
    a.value = arg.substr(equals + 1);
    a.hasValue = true;
  } else if (a.option && a.option->takes == Takes::Value && i + 1 < argc) {
    a.value = argv[i + 1];
    a.hasValue = true;
    a.used = 2;
    a.shown += ' ';
    a.shown += a.value;
  }
  return a;
}

bool isLong(const char* arg) {
  return arg[0] == '-' && arg[1] == '-' && arg[2] != '\0';
}

void longOption(CommandLine& line, const LongArgument& a) {
  if (!a.option) terminate(4, a.shown.c_str());
  const LongOption& o = *a.option;
  const std::string name = "--" + std::string(o.name);
  if (o.takes == Takes::Nothing && a.hasValue) badValue(a.shown, name + " takes no value");
  if (o.takes == Takes::Value && !a.hasValue) {
    badValue(a.shown, name + " needs a value: " + name + "=" + o.value);
  }
  o.apply(line, a.shown, a.value);
}

}  // namespace

ArgumentKind argumentKind(std::string_view arg) {
  if (arg.empty() || arg[0] != '-' || arg == kStandardInputSpec) return ArgumentKind::FileSpec;
  if (arg == "--help" || arg == "--version" || arg == kSaveOption) return ArgumentKind::Action;
  return ArgumentKind::Setting;
}

void applySetting(Settings& settings, SourceStyles& styles, const char* arg, OptionSource& source) {
  if (!isLong(arg)) {
    option(settings, arg);
    return;
  }
  const char* const one[] = {"", arg};
  CommandLine line{settings, styles, source};
  longOption(line, splitLong(1, 2, one));  // a value only after "="
}

void applySetting(Settings& settings, SourceStyles& styles, const char* arg) {
  OptionSource source;
  applySetting(settings, styles, arg, source);
}

// The device that the command line names last (-D or --output) is the run's device from the
// start, so that a message about an option before it already goes where the messages of that
// device's runs go (with the job on standard output, never into the job).
void takeCommandLineDevice(Settings& settings, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && upper(argv[i][1]) == 'D') settings.deviceName = argv[i] + 2;
    if (!isLong(argv[i])) continue;
    const LongArgument a = splitLong(i, argc, argv);
    if (a.option && a.option->name == "output" && !a.value.empty()) settings.deviceName = a.value;
    i += a.used - 1;
  }
}

bool takesNextArgument(std::string_view arg) {
  if (arg.size() < 3 || !arg.starts_with("--") || arg.find('=') != std::string_view::npos) {
    return false;
  }
  for (const LongOption& o : kLongOptions) {
    if (o.name == arg.substr(2)) return o.takes == Takes::Value;
  }
  return false;
}

const char* usageText() {
  return "Usage: tilo [options] [files...]\n"
         "Prints text files n-up on PCL laser printers. With no arguments the menu runs.\n"
         "\n"
         "  -Cn  columns of page boxes (1-5)      -Rn  rows of page boxes (1-5)\n"
         "  -Z   fill boxes across (zigzag)       -NoZ fill boxes down\n"
         "  -Sn  paper: 1 Letter 2 Executive 3 Legal 4 A4\n"
         "  -MLn -MRn -MTn -MBn  margins in dots of 1/300 inch (100-500)\n"
         "  -G   grid lines                       -NoG no grid lines\n"
         "  -W   wrap words                       -NoW one output line per input line\n"
         "  -J   justify right side               -NoJ\n"
         "  -Tn  tab size (1-9)\n"
         "  -Lnn leading: 0-24 dots between lines, or 25-999 lines per box\n"
         "  -1   single spaced input              -2   double spaced input\n"
         "  -F   formfeeds start a new box        -NoF ignore formfeeds\n"
         "  -B   each file on a new sheet         -NoB\n"
         "  -O   odd sides only  -E  even sides only  -X  duplex  -NoO/-NoE both sides\n"
         "  -Dname  device: PRINTER (a file here), LPT1-3, COM1-2, NUL or any path\n"
         "  -D-     the job on standard output, every message on standard error\n"
         "  -Dsocket://HOST[:PORT]  a network printer's raw port (9100 when none is given)\n"
         "  -Dcups:QUEUE  the CUPS queue QUEUE    -Dcups  the default CUPS queue\n"
         "  -Dpdf:FILE     pictures of the job: one PDF, a page per printed side\n"
         "  -Dpng:PREFIX   one PNG per side, PREFIX-1.png, ... (300 dpi, one bit per dot)\n"
         "  -Dpng8:PREFIX  the same with eight bits of grey per dot\n"
         "  -Nfile  user soft font file           -Inn font ID (0-32767)\n"
         "  -P   make the font permanent          -R   font is resident in the printer\n"
         "  -M   show the menu                    -NoM print without the menu\n"
         "  --encoding=NAME   the character set of the files: utf-8, cp437, latin1,\n"
         "                    cp1252, latin9 or any other that iconv reads; auto (the\n"
         "                    default): a line that is UTF-8 is read so, any other as\n"
         "                    code page 437\n"
         "  -    (as a file) standard input\n"
         "\n"
         "Options of two dashes; a value that one must have may also be the next argument,\n"
         "as in \"--copies 3\":\n"
         "  --landscape  --portrait  the paper turned (also for a paper that -Sn names)\n"
         "  --sheet-header=TEXT  a line at the top of each sheet, as left|centre|right\n"
         "                       with the header variables (%pn, %fnm, %da...)\n"
         "  --box-header=TEXT    a line at the top of each page box\n"
         "  --sheet-footer=TEXT  a line at the bottom of each sheet\n"
         "      each up to five times, a line each; the first replaces the stored lines of\n"
         "      its kind, an empty TEXT leaves the kind without lines\n"
         "  --no-headers         no header lines at all\n"
         "  --sheets=RANGES  only these sheets of the job: 3-5,8 (3- from 3 on)\n"
         "  --copies=N       N copies of each sheet (1-999), by the printer or the queue\n"
         "  --output=FILE    the device, as -DFILE\n"
         "  --quiet          no line after the job that says what was sent\n"
         "  --numbers        number the lines of each file\n"
         "  --no-numbers     no line numbers\n"
         "  --highlight      source text: keywords, control flow and types bold, comments\n"
         "                   oblique, in the language that the file name shows\n"
         "  --highlight=LANG the same in the named language (C, C++, Python, ...)\n"
         "  --no-highlight   plain text\n"
         "  --paper=N        paper 1-4 as -S, 5-8 the same turned (landscape)\n"
         "  --sides=SIDES    both, odd, even, duplex-side or duplex-top\n"
         "  --grey-bars=N    a grey bar every N lines (0 none, up to 5)\n"
         "  --truncate --no-truncate          cut words where a line is full, or not\n"
         "  --proportional --no-proportional  the proportional built-in font, or not\n"
         "  --dot-commands --no-dot-commands  obey dot commands in the text, or not\n"
         "  --builtin-font   the built-in fonts, not a font file\n"
         "  --header-line=N:TEXT  header line N: 1-5 at the top of each sheet, 6-10 of\n"
         "                        each box, 11-15 at the bottom of each sheet\n"
         "  --save           store the options given in the user's settings file and print\n"
         "                   nothing\n"
         "  --help  this text                     --version  the version\n"
         "\n"
         "  Settings are read from the program, then /etc/tilo/settings, then\n"
         "  ~/.config/tilo/settings (one option a line, # comments), then the\n"
         "  command line.\n"
         "\n"
         "  tilo --render JOB -Dpdf:FILE   pictures of a job file that tilo wrote earlier,\n"
         "        also with -Dpng:PREFIX or -Dpng8:PREFIX\n";
}

void parseCommandLine(Settings& settings, InputFiles& files, SourceStyles& styles,
                      Progress progress, std::string_view version, int argc,
                      const char* const* argv, bool* saveAsked) {
  takeCommandLineDevice(settings, argc, argv);
  OptionSource source;
  CommandLine line{settings, styles, source};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    progress.tick(4);
    switch (argumentKind(arg)) {
      case ArgumentKind::FileSpec:
        appendFileSpec(files, arg);
        break;
      case ArgumentKind::Action:
        if (std::strcmp(arg, "--help") == 0) finishWithText(usageText());
        if (std::strcmp(arg, "--version") == 0) {
          finishWithText("tilo " + std::string(version) + "\n");
        }
        if (!saveAsked) terminate(4, arg);
        *saveAsked = true;
        break;
      case ArgumentKind::Setting:
        if (isLong(arg)) {
          const LongArgument a = splitLong(i, argc, argv);
          longOption(line, a);
          i += a.used - 1;
        } else {
          option(settings, arg);
        }
        break;
    }
  }
  if (argc <= 1) settings.showMenu = true;
}
