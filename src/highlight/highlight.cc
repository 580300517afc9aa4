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
#include <vector>

namespace {

namespace ksh = KSyntaxHighlighting;

// The library's styles of the marks inside comments (doc tags, TODO, region markers) are part of
// the comment and print with it.
TextStyle styleOf(ksh::Theme::TextStyle s) {
  switch (s) {
    case ksh::Theme::Keyword:
    case ksh::Theme::ControlFlow:
    case ksh::Theme::DataType:
      return TextStyle::Bold;
    case ksh::Theme::Comment:
    case ksh::Theme::Documentation:
    case ksh::Theme::Annotation:
    case ksh::Theme::CommentVar:
    case ksh::Theme::RegionMarker:
    case ksh::Theme::Information:
    case ksh::Theme::Warning:
    case ksh::Theme::Alert:
      return TextStyle::Oblique;
    default:
      return TextStyle::Regular;
  }
}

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
    f.definition = language.empty() ? repository_->definitionForFileName(QString::fromUtf8(
                                          fileName.data(), static_cast<int>(fileName.size())))
                                    : definitionNamed(language);
    return f.definition.isValid();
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
    const TextStyle s = styleOf(format.textStyle());
    if (s == TextStyle::Regular || !out_) return;
    const int begin = std::max(offset - from_, 0);
    const int end = std::min(offset + length - from_, outSize_);
    if (begin < end) std::fill(out_ + begin, out_ + end, s);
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
  TextStyle* out_ = nullptr;
  int outSize_ = 0;
  int from_ = 0;  // the offset in the library's line of the first unit wanted
};

}  // namespace

std::unique_ptr<Highlighter> makeSyntaxHighlighter() {
  return std::make_unique<SyntaxHighlighter>();
}
