// The highlighter behind the door: KDE's syntax-highlighting library tokenises each line with the
// state its file had at the end of the line before. Styles follow the library's text styles (what
// a piece of text is), never a theme's colours.
#include "highlight/highlight.h"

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
#include <optional>
#include <string_view>
#include <vector>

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

class SyntaxHighlighter final : public Highlighter, private ksh::AbstractHighlighter {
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
    if (!f.definition.isValid()) return false;
    learnForms(f.definition);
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
    out_ = styles;
    outSize_ = static_cast<int>(text.size());
    QStringView line(text.data(), static_cast<qsizetype>(text.size()));
    if (goesOn || !f.line.isEmpty()) {
      from_ = f.line.size();
      f.line.append(reinterpret_cast<const QChar*>(text.data()), static_cast<int>(text.size()));
      line = QStringView(f.line);
    } else {
      from_ = 0;
    }
    ksh::State next = highlightLine(line, f.state);
    if (!goesOn || f.line.size() >= kWholeLineLimit) {
      f.state = next;
      f.line.clear();
      f.skipping = goesOn;
    }
    out_ = nullptr;
  }

 private:
  struct File {
    ksh::Definition definition;
    ksh::State state;
    QString line;           // the pieces so far of a line that goes on
    bool skipping = false;  // the rest of a line past the limit
  };

  void applyFormat(int offset, int length, const ksh::Format& format) override {
    const std::size_t id = format.id();
    const TextStyle s = id < forms_.size() && forms_[id] ? *forms_[id] : formOf({}, format);
    if (s == TextStyle::Regular || !out_) return;
    const int begin = std::max(offset - from_, 0);
    const int end = std::min(offset + length - from_, outSize_);
    if (begin < end) std::fill(out_ + begin, out_ + end, s);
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
  std::vector<ksh::Definition> learnt_;
  std::vector<std::optional<TextStyle>> forms_;  // by format ID; none for a format not learnt
  TextStyle* out_ = nullptr;
  int outSize_ = 0;
  int from_ = 0;  // the offset in the library's line of the first unit wanted
};

}  // namespace

std::unique_ptr<Highlighter> makeSyntaxHighlighter() {
  return std::make_unique<SyntaxHighlighter>();
}
