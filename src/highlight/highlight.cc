// The highlighter behind the door: KDE's syntax-highlighting library tokenises each line with the
// state its file had at the end of the line before. Styles follow the library's text styles (what
// a piece of text is), never a theme's colours.
#include "highlight/highlight.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>
#include <QString>
#include <QStringView>
#include <QVector>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/cp437.h"

namespace {

namespace ksh = KSyntaxHighlighting;

using Style = ksh::Theme::TextStyle;

// How the library's pieces of text print, as a reader of a listing expects: the words of the
// language bold (keywords, control flow, storage classes and type qualifiers, types, preprocessor
// directives, imports and the names they import), comments oblique with all that is marked inside
// them, and the rest regular: strings and characters, numbers, constants, operators, names of
// functions and variables, attributes, the standard library's functions. A piece of text is known
// by its format: the definition that names it, the format's name there and its text style. The
// first rule that matches decides; a rule without a definition, a format name or a style matches
// any. Where a definition's text style says too little, its formats are named.
struct FormRule {
  const char* definition;
  const char* format;
  std::optional<Style> style;
  TextStyle form;
};

constexpr TextStyle kBold = TextStyle::Bold;
constexpr TextStyle kOblique = TextStyle::Oblique;
constexpr TextStyle kRegular = TextStyle::Regular;

constexpr FormRule kFormRules[] = {
    // The definitions that live only inside comments: doc tags, HTML, modelines, licence tags.
    {"Doxygen", nullptr, {}, kOblique},
    {"Modelines", nullptr, {}, kOblique},
    {"SPDX-Comments", nullptr, {}, kOblique},
    // const, extern, mutable, register, static, thread_local, volatile (C counts them as types).
    {"ISO C++", "Type Modifiers", {}, kBold},
    // std::string, std::size_t, std::vector: every name of std::, its few functions with them.
    {"ISO C++", "Standard Classes", {}, kBold},
    // ValueError and the rest are classes of the library, as int and str are.
    {"Python", "Exceptions", {}, kRegular},
    // The shell's own commands, declarations among them: export, local, readonly, read, cd, echo.
    {"Bash", "Builtin", {}, kBold},
    // ; | || && and backquotes are operators; globs, escapes and number bases are text.
    {"Bash", "Control", {}, kRegular},
    {"Bash", "Backquote", {}, kRegular},
    {"Bash", "Glob", {}, kRegular},
    {"Bash", "Escape", {}, kRegular},
    {"Bash", "String Escape", {}, kRegular},
    {"Bash", "Base", {}, kRegular},

    {nullptr, nullptr, ksh::Theme::Keyword, kBold},
    {nullptr, nullptr, ksh::Theme::ControlFlow, kBold},
    {nullptr, nullptr, ksh::Theme::DataType, kBold},
    {nullptr, nullptr, ksh::Theme::Preprocessor, kBold},  // #include, #define, #if
    {nullptr, nullptr, ksh::Theme::Import, kBold},        // import, from; <stdio.h> of #include
    {nullptr, nullptr, ksh::Theme::Comment, kOblique},
    {nullptr, nullptr, ksh::Theme::Documentation, kOblique},
    {nullptr, nullptr, ksh::Theme::Annotation, kOblique},  // doc tags, TODO: part of the comment
    {nullptr, nullptr, ksh::Theme::CommentVar, kOblique},
    {nullptr, nullptr, ksh::Theme::RegionMarker, kOblique},
    {nullptr, nullptr, ksh::Theme::Information, kOblique},
    {nullptr, nullptr, ksh::Theme::Warning, kOblique},
    {nullptr, nullptr, ksh::Theme::Alert, kOblique},
    {nullptr, nullptr, ksh::Theme::Attribute, kRegular},  // [[nodiscard]], decorators, options
    {nullptr, nullptr, ksh::Theme::BuiltIn, kRegular},    // print, len; number suffixes
    {nullptr, nullptr, ksh::Theme::Extension, kRegular},  // Qt, Boost, GNU extensions
    {nullptr, nullptr, ksh::Theme::Operator, kRegular},
    {nullptr, nullptr, ksh::Theme::Function, kRegular},
    {nullptr, nullptr, ksh::Theme::Variable, kRegular},  // None, self, $x
    {nullptr, nullptr, ksh::Theme::String, kRegular},
    {nullptr, nullptr, ksh::Theme::VerbatimString, kRegular},
    {nullptr, nullptr, ksh::Theme::SpecialString, kRegular},
    {nullptr, nullptr, ksh::Theme::Char, kRegular},
    {nullptr, nullptr, ksh::Theme::SpecialChar, kRegular},
    {nullptr, nullptr, ksh::Theme::DecVal, kRegular},
    {nullptr, nullptr, ksh::Theme::BaseN, kRegular},
    {nullptr, nullptr, ksh::Theme::Float, kRegular},
    {nullptr, nullptr, ksh::Theme::Constant, kRegular},
    {nullptr, nullptr, ksh::Theme::Others, kRegular},
    {nullptr, nullptr, ksh::Theme::Error, kRegular},
    {nullptr, nullptr, ksh::Theme::Normal, kRegular},
};

TextStyle formOf(const QString& definition, const ksh::Format& format) {
  const QString name = format.name();
  const Style style = format.textStyle();
  for (const FormRule& r : kFormRules) {
    if ((!r.definition || definition == QLatin1String(r.definition)) &&
        (!r.format || name == QLatin1String(r.format)) && (!r.style || style == *r.style)) {
      return r.form;
    }
  }
  return kRegular;
}

// Headers are read as C++, whatever else claims the name: its reading is a superset of C's that
// suits most headers, C++ and C alike.
constexpr std::string_view kHeaderSuffix = ".h";
constexpr const char* kHeaderLanguage = "C++";

// A line that arrives in pieces is tokenised whole, by handing the library the line so far with
// each piece, until it holds this many units. The library's time grows with the square of a
// line's length (some 3 microseconds a character at 40 000, 17 at 100 000), so the rest of a
// longer line stays regular and the next line goes on as if the line had ended there.
constexpr int kWholeLineLimit = 1 << 15;

// Listings say the same lines over and over (blank lines, braces, #endif, the licence at the top
// of every file): a line met before in the same state is styled as it was then, since equal
// states and equal text give equal results. The lines are kept in a table of this many slots by
// the hash of their text, the last one of each slot, up to this many units.
constexpr std::size_t kRememberedSlots = 1024;
constexpr std::size_t kRememberedLength = 160;

// A tokeniser of the library that writes the forms of what it finds into a line's styles.
class FormWriter : public ksh::AbstractHighlighter {
 protected:
  // The form of every format a file of the definition can show, its included definitions' too,
  // by the formats' IDs (unique in the repository), so that styling a piece looks up one entry.
  void learnForms(const ksh::Definition& d) {
    if (std::find(learnt_.begin(), learnt_.end(), d) != learnt_.end()) return;
    learnt_.push_back(d);
    QVector<ksh::Definition> all = d.includedDefinitions();
    all.prepend(d);
    for (const ksh::Definition& each : all) {
      const QString name = each.name();
      for (const ksh::Format& format : each.formats()) {
        if (format.id() >= forms_.size()) forms_.resize(format.id() + 1u);
        forms_[format.id()] = formOf(name, format);
      }
    }
  }

  // Styles `line` from `state` into out (outSize units, the first of them at from_ in the
  // library's line), or only finds the state after it when out is null.
  ksh::State styleInto(QStringView line, const ksh::State& state, TextStyle* out, int outSize,
                       int from = 0) {
    out_ = out;
    outSize_ = outSize;
    from_ = from;
    ksh::State next = highlightLine(line, state);
    out_ = nullptr;
    return next;
  }

 private:
  void applyFormat(int offset, int length, const ksh::Format& format) override {
    const std::size_t id = format.id();
    const TextStyle s = id < forms_.size() && forms_[id] ? *forms_[id] : formOf({}, format);
    if (s == TextStyle::Regular || !out_) return;
    const int begin = std::max(offset - from_, 0);
    const int end = std::min(offset + length - from_, outSize_);
    if (begin < end) std::fill(out_ + begin, out_ + end, s);
  }

  std::vector<ksh::Definition> learnt_;
  std::vector<std::optional<TextStyle>> forms_;  // by format ID; none for a format not learnt
  TextStyle* out_ = nullptr;
  int outSize_ = 0;
  int from_ = 0;  // the offset in the library's line of the first unit wanted
};

// Tokenising ahead. Most of a listing's time is the library's, one line after the other, each
// from the state the line before left. A long file is therefore cut into stretches of the lines
// that begin in kStretchBytes of it, and threads of their own, each with a repository of its own
// (the library's objects are never shared between threads), style the stretches ahead of the
// printing: the first from the file's initial state, the others from the state after an empty
// first line ("the fresh state"), where most lines of most languages begin. Printing takes a
// stretch's styles when it comes to it in the state the stretch began in and reads the same lines;
// at the stretch's end it is in the fresh state again or styles the stretch's lines once more to
// learn its state. A line that differs (the reader decodes bytes above 127, and skips some lines)
// makes it style the stretch's lines so far and go on alone up to the next stretch. Since equal
// states and equal lines give equal results, the styles are those of styling the file alone.
constexpr std::int64_t kAheadFrom = 1 << 18;  // smaller files are styled alone
constexpr std::int64_t kStretchBytes = 1 << 15;
constexpr std::int64_t kLongestLine = 8192;  // a longer line stops the stretches of its file
constexpr std::size_t kStretchesAhead = 8;
constexpr char16_t kUnknownUnit = 0xFFFF;  // where the reader's text is not known: never matches

struct Stretch {
  bool whole = false;                   // every line in it was read and styled
  std::u16string text;                  // the units of its lines, one after the other
  std::vector<std::uint32_t> ends;      // where each line ends in text
  std::basic_string<TextStyle> styles;  // one for each unit
  std::vector<bool> freshBefore;        // the state before each line is the fresh state
  bool endsFresh = false;               // the state after its last line is the fresh state

  std::u16string_view line(std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
    return std::u16string_view(text).substr(begin, ends[i] - begin);
  }
};

// A worker's tokeniser: a repository of its own, made in the worker's thread.
class StretchStyler final : public FormWriter {
 public:
  bool use(const QString& definitionName) {
    if (!repository_) repository_ = std::make_unique<ksh::Repository>();
    const ksh::Definition d = repository_->definitionForName(definitionName);
    if (!d.isValid()) return false;
    setDefinition(d);
    learnForms(d);
    fresh_ = styleInto(QStringView(), ksh::State(), nullptr, 0);
    return true;
  }

  // The stretch `index` of the file open as fd, of `size` bytes.
  void style(int fd, std::int64_t size, std::int64_t index, Stretch& s) {
    const std::int64_t begin = index * kStretchBytes;
    const std::int64_t end = std::min(size, begin + kStretchBytes);
    const std::int64_t from = begin == 0 ? 0 : begin - 1;
    const std::int64_t upTo = std::min(size, end + kLongestLine);
    bytes_.resize(static_cast<std::size_t>(upTo - from));
    std::size_t got = 0;
    while (got < bytes_.size()) {
      const ssize_t n = pread(fd, bytes_.data() + got, bytes_.size() - got,
                              static_cast<off_t>(from + static_cast<std::int64_t>(got)));
      if (n <= 0) return;  // not whole
      got += static_cast<std::size_t>(n);
    }
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes_.data());
    const std::size_t stop = static_cast<std::size_t>(end - from);  // lines begin before it
    std::size_t at = 0;
    if (begin != 0) {  // the first line that begins in the stretch
      const void* nl = std::memchr(b, '\n', bytes_.size());
      if (!nl) return;
      at = static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - b) + 1;
    }
    ksh::State state = begin == 0 ? ksh::State() : fresh_;
    std::vector<TextStyle> lineStyles;
    while (at < stop) {
      const void* nl = std::memchr(b + at, '\n', bytes_.size() - at);
      std::size_t lineEnd =
          nl ? static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - b) : bytes_.size();
      if (!nl && from + static_cast<std::int64_t>(bytes_.size()) < size) return;  // too long
      if (lineEnd - at > static_cast<std::size_t>(kLongestLine)) return;
      const std::size_t first = s.text.size();
      for (std::size_t i = at; i < lineEnd; ++i) {
        const unsigned char c = b[i];
        if (c == '\r') continue;  // the reader drops carriage returns
        if (c == 26) return;      // Ctrl-Z ends the text
        if (c < 0x80) {
          s.text.push_back(c == 0 ? u' ' : c == 27 ? kUnknownUnit : char16_t(c));
          continue;
        }
        // A character of UTF-8 comes to the tokeniser as itself when the code page has it.
        char32_t u = 0;
        const int n = decodeUtf8(b + i, lineEnd - i, &u);
        s.text.push_back(n > 0 && u < 0xFFFF ? char16_t(u) : kUnknownUnit);
        if (n > 0) i += static_cast<std::size_t>(n) - 1;
      }
      const int n = static_cast<int>(s.text.size() - first);
      s.freshBefore.push_back(state == fresh_);
      s.styles.append(static_cast<std::size_t>(n), TextStyle::Regular);
      state = styleInto(QStringView(reinterpret_cast<const QChar*>(s.text.data() + first), n),
                        state, s.styles.data() + first, n);
      s.ends.push_back(static_cast<std::uint32_t>(s.text.size()));
      at = lineEnd + 1;
    }
    s.endsFresh = state == fresh_;
    s.whole = !s.ends.empty();
  }

 private:
  std::unique_ptr<ksh::Repository> repository_;
  ksh::State fresh_;
  std::string bytes_;
};

// The stretches of one file, styled by worker threads while the file prints.
class Lookahead {
 public:
  ~Lookahead() { stop(); }

  // Starts on the file when it is a regular file long enough to pay for the threads.
  void start(const std::string& path, const QString& definitionName) {
    stop();
    const unsigned cores = std::thread::hardware_concurrency();
    if (path.empty() || path == "-" || cores < 2) return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kAheadFrom) {
      stop();
      return;
    }
    size_ = st.st_size;
    count_ = static_cast<std::size_t>((size_ + kStretchBytes - 1) / kStretchBytes);
    handed_ = 0;
    consumed_ = 0;
    stopping_ = false;
    failed_ = false;
    const unsigned workers = std::min(3u, cores - 1);
    // The workers take no signals: the program's handlers and interrupted calls stay the main
    // thread's.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    for (unsigned i = 0; i < workers; ++i) {
      try {
        threads_.emplace_back([this, definitionName] { work(definitionName); });
      } catch (const std::system_error&) {
        break;  // as many as the system gives; none, and the file is styled alone
      }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (threads_.empty()) stop();
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    done_.clear();
    current_ = Stretch{};
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    count_ = 0;
  }

  bool active() const { return !threads_.empty(); }

  // The stretch `index`, once styled; null past the file's stretches or when it could not be
  // styled whole. It stays until the next one is taken.
  const Stretch* take(std::size_t index) {
    if (index >= count_) return nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    consumed_ = index;
    changed_.notify_all();
    changed_.wait(lock, [&] { return done_.count(index) != 0 || stopping_ || failed_; });
    if (stopping_ || done_.count(index) == 0) return nullptr;
    current_ = std::move(done_[index]);
    done_.erase(index);
    return current_.whole ? &current_ : nullptr;
  }

 private:
  // A worker that fails (out of memory) says so and ends: printing then styles alone.
  void work(const QString& definitionName) {
    try {
      styleStretches(definitionName);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      failed_ = true;
    }
    changed_.notify_all();
  }

  void styleStretches(const QString& definitionName) {
    StretchStyler styler;
    const bool ready = styler.use(definitionName);
    for (;;) {
      std::size_t index;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] {
          return stopping_ || (handed_ < count_ && handed_ < consumed_ + kStretchesAhead);
        });
        if (stopping_) return;
        index = handed_++;
      }
      Stretch s;
      if (ready) styler.style(fd_, size_, static_cast<std::int64_t>(index), s);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index >= consumed_) done_[index] = std::move(s);
      }
      changed_.notify_all();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool failed_ = false;  // a worker ended early
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::size_t count_ = 0;     // the file's stretches
  std::size_t handed_ = 0;    // the next stretch a worker takes
  std::size_t consumed_ = 0;  // the stretch printing takes now
  std::map<std::size_t, Stretch> done_;
  Stretch current_;
};

class SyntaxHighlighter final : public Highlighter, private FormWriter {
 public:
  bool ready(std::string*) override {
    if (!repository_) repository_ = std::make_unique<ksh::Repository>();
    return true;
  }

  bool hasLanguage(std::string_view name) override { return definitionNamed(name).isValid(); }

  bool beginFile(int depth, std::string_view fileName, std::string_view language) override {
    ready(nullptr);
    if (depth < 0) return false;
    files_.resize(depth + 1);
    File& f = files_[depth];
    f = File{};
    f.definition = language.empty() ? definitionForFile(fileName) : definitionNamed(language);
    if (depth == 0) {
      ahead_.stop();
      stretch_ = nullptr;
    }
    if (!f.definition.isValid()) return false;
    learnForms(f.definition);
    if (depth == 0) {
      if (definition() != f.definition) setDefinition(f.definition);
      fresh_ = styleInto(QStringView(), ksh::State(), nullptr, 0);
      stretchIndex_ = 0;
      lineInStretch_ = 0;
      borrowing_ = false;
      misses_ = 0;
      ahead_.start(std::string(fileName), f.definition.name());
    }
    return true;
  }

  void styleLine(int depth, std::u16string_view text, bool goesOn, TextStyle* styles) override {
    std::fill_n(styles, text.size(), TextStyle::Regular);
    if (depth < 0 || depth >= static_cast<int>(files_.size())) return;
    File& f = files_[depth];
    if (!f.definition.isValid()) return;
    if (f.skipping) {
      f.skipping = goesOn;
      return;
    }
    if (definition() != f.definition) setDefinition(f.definition);
    const bool whole = !goesOn && f.line.isEmpty();
    if (depth == 0 && ahead_.active()) {
      if (whole && aheadStyled(f, text, styles)) return;
      if (!whole) stopAhead(f);
    }
    Remembered* seen = whole && text.size() <= kRememberedLength ? rememberedSlot(text) : nullptr;
    if (seen && seen->hash == hash_ && seen->text == text && seen->before == f.state &&
        seen->definition == f.definition) {
      std::copy(seen->styles.begin(), seen->styles.end(), styles);
      f.state = seen->after;
      return;
    }
    QStringView line(text.data(), static_cast<qsizetype>(text.size()));
    int from = 0;
    if (goesOn || !f.line.isEmpty()) {
      from = f.line.size();
      f.line.append(reinterpret_cast<const QChar*>(text.data()), static_cast<int>(text.size()));
      line = QStringView(f.line);
    }
    ksh::State next = styleInto(line, f.state, styles, static_cast<int>(text.size()), from);
    if (seen) {
      seen->hash = hash_;
      seen->definition = f.definition;
      seen->before = f.state;
      seen->after = next;
      seen->text.assign(text);
      seen->styles.assign(styles, styles + text.size());
    }
    if (!goesOn || f.line.size() >= kWholeLineLimit) {
      f.state = next;
      f.line.clear();
      f.skipping = goesOn;
    }
  }

 private:
  struct File {
    ksh::Definition definition;
    ksh::State state;
    QString line;           // the pieces so far of a line that goes on
    bool skipping = false;  // the rest of a line past the limit
  };

  // A line as it was styled: its text, the state before and after it, its styles.
  struct Remembered {
    std::size_t hash = 0;
    ksh::Definition definition;
    ksh::State before;
    ksh::State after;
    std::u16string text;
    std::basic_string<TextStyle> styles;
  };

  // The slot of the line's text; its hash in hash_.
  Remembered* rememberedSlot(std::u16string_view text) {
    if (remembered_.empty()) remembered_.resize(kRememberedSlots);
    hash_ = std::hash<std::u16string_view>{}(text);
    return &remembered_[hash_ % kRememberedSlots];
  }

  // A whole line of the file at depth 0 while its stretches are styled ahead: true when its
  // styles came from there. Otherwise f.state is the state before the line, to style it alone.
  bool aheadStyled(File& f, std::u16string_view text, TextStyle* styles) {
    if (!stretch_) {
      stretch_ = ahead_.take(stretchIndex_);
      lineInStretch_ = 0;
      if (!stretch_) {  // past the stretches, or one that could not be styled: alone from here
        ahead_.stop();
        return false;
      }
      borrowing_ = stretchIndex_ == 0 && f.state == ksh::State();  // the file's first line
    }
    const Stretch& s = *stretch_;
    const std::size_t i = lineInStretch_++;
    // Styling alone, printing takes the stretch's styles again from a line that both begin in
    // the fresh state.
    if (!borrowing_ && s.freshBefore[i] && f.state == fresh_) borrowing_ = true;
    bool styled = false;
    if (borrowing_ && s.line(i) == text) {
      const std::size_t begin = i == 0 ? 0 : s.ends[i - 1];
      std::copy_n(s.styles.data() + begin, text.size(), styles);
      styled = true;
    } else if (borrowing_) {  // a line that differs: the state before it, from the stretch's lines
      f.state = replay(s, i);
      borrowing_ = false;
      // Lines skipped or split by the reader put every stretch out of step: alone from there.
      if (++misses_ * 2 > static_cast<int>(stretchIndex_) + kMissesAllowed) stopAhead(f);
    }
    if (stretch_ && lineInStretch_ >= s.ends.size()) {
      if (borrowing_) f.state = s.endsFresh ? fresh_ : replay(s, s.ends.size());
      stretch_ = nullptr;
      ++stretchIndex_;
    }
    return styled;
  }

  // The state after the first n lines of the stretch now taken: from the last of them that
  // began in the fresh state, else from the state the stretch began in.
  ksh::State replay(const Stretch& s, std::size_t n) {
    std::size_t j = n;
    while (j > 0 && !(j < s.ends.size() ? s.freshBefore[j] : s.endsFresh)) --j;
    const bool fresh = j < s.ends.size() ? s.freshBefore[j] : s.endsFresh;
    ksh::State state = fresh ? fresh_ : stretchIndex_ == 0 ? ksh::State() : fresh_;
    for (; j < n; ++j) {
      const std::u16string_view line = s.line(j);
      state = styleInto(QStringView(reinterpret_cast<const QChar*>(line.data()),
                                    static_cast<qsizetype>(line.size())),
                        state, nullptr, 0);
    }
    return state;
  }

  // The file goes on alone from here, in the state its lines so far left.
  void stopAhead(File& f) {
    if (stretch_ && borrowing_) f.state = replay(*stretch_, lineInStretch_);
    stretch_ = nullptr;
    borrowing_ = false;
    ahead_.stop();
  }

  ksh::Definition definitionForFile(std::string_view fileName) {
    if (fileName.size() >= kHeaderSuffix.size() &&
        fileName.substr(fileName.size() - kHeaderSuffix.size()) == kHeaderSuffix) {
      ksh::Definition header = repository_->definitionForName(QLatin1String(kHeaderLanguage));
      if (header.isValid()) return header;
    }
    return repository_->definitionForFileName(
        QString::fromUtf8(fileName.data(), static_cast<int>(fileName.size())));
  }

  // The library's own lookup wants the exact spelling; people type "python" or "c++".
  ksh::Definition definitionNamed(std::string_view name) {
    ready(nullptr);
    const QString wanted = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    ksh::Definition exact = repository_->definitionForName(wanted);
    if (exact.isValid() || wanted.isEmpty()) return exact;
    for (const ksh::Definition& d : repository_->definitions()) {
      if (d.name().compare(wanted, Qt::CaseInsensitive) == 0) return d;
    }
    return {};
  }

  std::unique_ptr<ksh::Repository> repository_;
  std::vector<File> files_;
  std::vector<Remembered> remembered_;
  std::size_t hash_ = 0;

  // Styling ahead, for the file at depth 0.
  static constexpr int kMissesAllowed = 16;  // with half the stretches, lines that differ
  Lookahead ahead_;
  ksh::State fresh_;                  // the state after an empty first line
  const Stretch* stretch_ = nullptr;  // the stretch the next line belongs to, when taken
  std::size_t stretchIndex_ = 0;
  std::size_t lineInStretch_ = 0;
  bool borrowing_ = false;  // the stretch's styles are those of its lines here
  int misses_ = 0;
};

}  // namespace

std::unique_ptr<Highlighter> makeSyntaxHighlighter() {
  return std::make_unique<SyntaxHighlighter>();
}
