// Option parsing. Numbers are read as a C "%d" scan reads them and range-checked on their whole
// value, so no argument can wrap around into range.
#include "job/command_line.h"

#include <cctype>
#include <cstring>
#include <string>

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

// The device that the command line names last is the run's device from the start, so that a
// message about an option before it already goes where the messages of that device's runs go
// (with the job on standard output, never into the job).
void takeDeviceFirst(Settings& settings, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && upper(argv[i][1]) == 'D') settings.deviceName = argv[i] + 2;
  }
}

}  // namespace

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
         "  --highlight       source text: keywords, control flow and types bold, comments\n"
         "                    oblique, in the language that the file name shows\n"
         "  --highlight=LANG  the same in the named language (C, C++, Python, ...)\n"
         "  --help  this text                     --version  the version\n"
         "\n"
         "  tilo --render JOB -Dpdf:FILE   pictures of a job file that tilo wrote earlier,\n"
         "        also with -Dpng:PREFIX or -Dpng8:PREFIX\n";
}

void parseCommandLine(Settings& settings, InputFiles& files, SourceStyles& styles,
                      Progress progress, std::string_view version, int argc,
                      const char* const* argv) {
  takeDeviceFirst(settings, argc, argv);
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    progress.tick(4);
    if (arg[0] != '-' || std::strcmp(arg, kStandardInputSpec) == 0) {
      appendFileSpec(files, arg);
      continue;
    }
    if (std::strcmp(arg, "--help") == 0) finishWithText(usageText());
    if (std::strcmp(arg, "--numbers") == 0) {
      settings.numbers = true;
      continue;
    }
    if (std::strcmp(arg, "--version") == 0) {
      finishWithText("tilo " + std::string(version) + "\n");
    }
    if (highlightOption(styles, arg)) continue;
    option(settings, arg);
  }
  if (argc <= 1) settings.showMenu = true;
}
