// Option parsing. Numbers are read as a C "%d" scan reads them and range-checked on their whole
// value, so no argument can wrap around into range.
#include "job/command_line.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/settings_block.h"
#include "base/termination.h"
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
// line decides). A name it does not know ends the run before anything is opened.
bool encodingOption(Settings& s, const char* arg) {
  constexpr std::string_view kOption = "--encoding";
  const std::string_view a(arg);
  if (!a.starts_with(kOption) || (a.size() > kOption.size() && a[kOption.size()] != '=')) {
    return false;
  }
  const std::string_view name = a.substr(a.size() > kOption.size() ? kOption.size() + 1 : a.size());
  if (!textEncodingKnown(name)) {
    terminate(4, arg,
              "No character set of that name: the names are iconv's (iconv -l lists them), such "
              "as utf-8, cp437, latin1, cp1252, latin9; auto reads each line as UTF-8 when it "
              "is, else as code page 437");
  }
  s.encoding = name;
  return true;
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

// The options of two dashes that set something; each name is followed by "=VALUE" when it
// takes a value, and by nothing otherwise.
struct LongOption {
  const char* name;
  bool takesValue;
  void (*apply)(Settings& s, const char* arg, const char* value);
};

constexpr LongOption kLongOptions[] = {
    {"--numbers", false, [](Settings& s, const char*, const char*) { s.numbers = true; }},
    {"--no-numbers", false, [](Settings& s, const char*, const char*) { s.numbers = false; }},
    {"--grey-bars", true,
     [](Settings& s, const char* arg, const char* v) {
       rangedValue(arg, v, 0, 5, &s.greyBarLines, "--grey-bars takes 0 (no grey bars) to 5");
     }},
    {"--truncate", false, [](Settings& s, const char*, const char*) { s.truncate = true; }},
    {"--no-truncate", false, [](Settings& s, const char*, const char*) { s.truncate = false; }},
    {"--proportional", false, [](Settings& s, const char*, const char*) { s.proportional = true; }},
    {"--no-proportional", false,
     [](Settings& s, const char*, const char*) { s.proportional = false; }},
    {"--dot-commands", false, [](Settings& s, const char*, const char*) { s.dotCommands = true; }},
    {"--no-dot-commands", false,
     [](Settings& s, const char*, const char*) { s.dotCommands = false; }},
    {"--sides", true, sidesOption},
    {"--paper", true,
     [](Settings& s, const char* arg, const char* v) {
       rangedValue(arg, v, 1, 8, &s.paperSize,
                   "--paper takes 1-4, or 5-8 for the same papers turned (landscape)");
     }},
    {"--builtin-font", false,
     [](Settings& s, const char*, const char*) { std::strcpy(s.userFontFile, " "); }},
    {"--header-line", true, headerLineOption},
};

// True when the argument is one of the long options that set something, which it then applies.
bool longOption(Settings& s, const char* arg) {
  for (const LongOption& o : kLongOptions) {
    const std::size_t n = std::strlen(o.name);
    if (std::strncmp(arg, o.name, n) != 0) continue;
    if (!o.takesValue && arg[n] == '\0') {
      o.apply(s, arg, "");
      return true;
    }
    if (o.takesValue && arg[n] == '=') {
      o.apply(s, arg, arg + n + 1);
      return true;
    }
  }
  return false;
}

void option(Settings& s, const char* arg) {
  if (encodingOption(s, arg)) return;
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
      s.paperSize = rangedNumber(arg, rest, 1, 4, 7);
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

}  // namespace

ArgumentKind argumentKind(std::string_view arg) {
  if (arg.empty() || arg[0] != '-' || arg == kStandardInputSpec) return ArgumentKind::FileSpec;
  if (arg == "--help" || arg == "--version" || arg == kSaveOption) return ArgumentKind::Action;
  return ArgumentKind::Setting;
}

void applySetting(Settings& settings, SourceStyles& styles, const char* arg) {
  if (arg[0] != '-' || arg[1] != '-') {
    option(settings, arg);
    return;
  }
  if (std::strcmp(arg, "--no-highlight") == 0) {
    styles.requested = false;
    styles.language.clear();
    return;
  }
  if (!longOption(settings, arg) && !highlightOption(styles, arg)) option(settings, arg);
}

// With the job on standard output, a message never goes into the job.
void takeCommandLineDevice(Settings& settings, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && upper(argv[i][1]) == 'D') settings.deviceName = argv[i] + 2;
  }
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
         "  -Tn  tab size (1-9)                   -Lnn leading 0-24 dots, or 25-999 lines per box\n"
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
         "  --encoding=NAME   the character set of the files: utf-8, cp437, latin1, cp1252,\n"
         "                    latin9 or any other that iconv reads; auto (the default): a\n"
         "                    line that is UTF-8 is read so, any other as code page 437\n"
         "  -    (as a file) standard input\n"
         "  --numbers  number the lines of each file\n"
         "  --no-numbers      no line numbers\n"
         "  --highlight       source text: keywords, control flow and types bold, comments\n"
         "                    oblique, in the language that the file name shows\n"
         "  --highlight=LANG  the same in the named language (C, C++, Python, ...)\n"
         "  --no-highlight    plain text\n"
         "  --paper=n  paper 1-4 as -S, 5-8 the same turned (landscape)\n"
         "  --sides=sides  both, odd, even, duplex-side or duplex-top\n"
         "  --grey-bars=n  a grey bar every n lines (0 none, up to 5)\n"
         "  --truncate --no-truncate          cut words where a line is full, or not\n"
         "  --proportional --no-proportional  the proportional built-in font, or not\n"
         "  --dot-commands --no-dot-commands  obey dot commands in the text, or not\n"
         "  --builtin-font    the built-in fonts, not a font file\n"
         "  --header-line=n:text  header line n (1-5 sheet top, 6-10 box, 11-15 sheet bottom)\n"
         "  --save  store the options given in the user's settings file, print nothing\n"
         "  --help  this text                     --version  the version\n"
         "\n"
         "  Settings are read from the program, /etc/tilo/settings, then\n"
         "  ~/.config/tilo/settings (one option a line, # comments), then the command line.\n"
         "\n"
         "  tilo --render JOB -Dpdf:FILE   pictures of a job file that tilo wrote earlier,\n"
         "        also with -Dpng:PREFIX or -Dpng8:PREFIX\n";
}

void parseCommandLine(Settings& settings, InputFiles& files, SourceStyles& styles,
                      Progress progress, std::string_view version, int argc,
                      const char* const* argv, bool* saveAsked) {
  takeCommandLineDevice(settings, argc, argv);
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
        applySetting(settings, styles, arg);
        break;
    }
  }
  if (argc <= 1) settings.showMenu = true;
}
