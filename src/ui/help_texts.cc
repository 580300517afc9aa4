// The help texts. Each line is at most kHelpLineMax bytes, markers included; a list of fewer than
// 14 lines leaves the banner rows visible, so the line counts are part of each text's design.
// HOT is the hot-key marker; it always ends a literal, so the next character cannot be read as
// part of a hex escape.
#include "ui/help_texts.h"

#define HOT "\xfe"

namespace {

// The main menu: topics are the function-key numbers of the entries.

constexpr const char* kHelpMenu[] = {
    "The options of TILO are changed in submenus, which you bring up with",
    "the keys " HOT "F" HOT "6 to " HOT "F" HOT "1" HOT "0.  For example, " HOT "F" HOT
    "7 brings up the submenu with the",
    "grid lines, the rows and columns of page boxes and the margins.",
    "Press " HOT "F" HOT "1 on any entry or row to get help on it.",
    " ",
    "Press the " HOT "F" HOT "2 key when all settings are to your liking.",
    nullptr,
};

constexpr const char* kHelpPrint[] = {
    "Press " HOT "F" HOT "2 to print the files you have named.  Before any data is sent",
    "to the printer, you can inspect the options and set them in the",
    "submenus brought up with " HOT "F" HOT "6 to " HOT "F" HOT "9.",
    " ",
    "Press the " HOT "F" HOT "2 key when all settings are to your liking.",
    nullptr,
};

constexpr const char* kHelpQuit[] = {
    "If you decide that you don't want to print any ",
    "files at this time, you can press the " HOT "F" HOT "3 key to ",
    "Quit TILO without printing.",
    nullptr,
};

constexpr const char* kHelpCustomize[] = {
    "Every option has a default value, which TILO uses when it starts.",
    " ",
    "Press " HOT "F" HOT "5 to make the current settings the start-up values.  They go into",
    "your own settings file, ~/.config/tilo/settings, or where you have none",
    "and may change the tilo program file, into the program file itself.",
    nullptr,
};

constexpr const char* kHelpInput[] = {
    "Press " HOT "F" HOT "6 to bring up the Input submenu.  Items on this ",
    "submenu describe your input file, whether it has formfeeds, ",
    "how to handle tab characters, etc. ",
    nullptr,
};

constexpr const char* kHelpPageLayout[] = {
    "Press " HOT "F" HOT "7 to bring up the Page Layout submenu.  Its items describe",
    "the page boxes: whether grid lines are drawn around them, how many rows",
    "and columns of boxes are printed on each sheet, the margins, and the",
    "headers.",
    nullptr,
};

constexpr const char* kHelpPrintingStyle[] = {
    "Press " HOT "F" HOT "8 to bring up the Printing Style submenu.  Its items set the",
    "output format: wrap, truncate and justify, the font spacing, the line",
    "separation, grey bars, a page break on each new file, the sides of the",
    "paper that are printed, line numbers and source highlighting.",
    nullptr,
};

constexpr const char* kHelpPrinter[] = {
    "Press " HOT "F" HOT "9 to bring up the Printer submenu.  Its items tell how the",
    "printer is attached (a port, the file PRINTER or any device you type),",
    "how the soft fonts are handled (permanent, resident, built-in or your",
    "own), and the size and the orientation of the paper.",
    nullptr,
};

constexpr const char* kHelpFiles[] = {
    "Press " HOT "F" HOT "1" HOT "0 to name the files you want printed.  You can ",
    "name these files on the tilo command line, or you ",
    "can name them after you start by pressing " HOT "F" HOT "1" HOT "0. ",
    nullptr,
};

// The Input screen.

constexpr const char* kHelpSpacing[] = {
    "Choose double spaced (2) when your input file has a blank line after",
    "every line of text, and single spaced (1) for ordinary input.",
    " ",
    "With double spacing, TILO ignores the first blank line that follows a",
    "line of text.  Of several blank lines in a row it ignores every other",
    "one: the first, the third, the fifth and so on.  A line that holds text",
    "is never ignored, and a line holding a tab counts as text.",
    " ",
    "With single spacing, every line of the input is printed.",
    nullptr,
};

constexpr const char* kHelpFormfeeds[] = {
    "When TILO respects the formfeeds, each formfeed in your input file",
    "starts a new page box.  (A formfeed is the ASCII character 12,",
    "which shows up as a female character.)",
    " ",
    "Choose Ignore Formfeeds to turn this off: a formfeed is then taken as",
    "a blank, and the text goes on in the same page box.",
    nullptr,
};

constexpr const char* kHelpTabs[] = {
    "A tab in the input becomes at least one space, and then as many more",
    "spaces as it takes to reach the next column that is a multiple of the",
    "tab value plus one.  With a tab value of 4, for example, the text after",
    "a tab goes on in column 5, 9, 13, 17 and so on.",
    " ",
    "The tab value is in the range of 1 to 9; press + or - to change it.",
    "TILO starts with a tab value of 8.",
    nullptr,
};

constexpr const char* kHelpDotCommands[] = {
    "Dot commands embedded in the text of your file change the print on the",
    "fly.  A dot command is a line with a dot in the first column, followed",
    "by the command, such as .WW for Word Wrap: the line .WW OFF turns word",
    "wrap off from there on.  The line itself is not printed.",
    " ",
    "Set this option ON (Use Dot Commands) when your file holds dot commands,",
    "and OFF otherwise.  With the option OFF, a line that begins with a dot",
    "prints as ordinary text.",
    nullptr,
};

constexpr const char* kHelpEncoding[] = {
    "The Encoding says which character set your input files are in.  With",
    "auto, a line that is wholly UTF-8 is read as UTF-8, and any other line",
    "as code page 437, the set of DOS, so that DOS files keep their boxes.",
    " ",
    "Name the set when that rule guesses wrong: latin1, latin9 or cp1252 for",
    "most older European text, cp437 for DOS files whose bytes happen to",
    "read as UTF-8, utf-8 for files that are UTF-8 throughout.  Press + or -",
    "to step through the common sets; --encoding=NAME names any set that",
    "iconv knows (iconv -l lists them).",
    " ",
    HOT "F" HOT "5 saves the encoding in your own settings file, as a line such as",
    "--encoding=latin1: the settings in TILO.EXE have no room for it.",
    nullptr,
};

// The Page Layout screen.

constexpr const char* kHelpGrid[] = {
    "TILO draws lines around each page image box when you",
    "choose the Grid option.  You can avoid these lines by ",
    "choosing the NoGrid option. ",
    nullptr,
};

// The layout picture is drawn over the blank lines at fixed screen places, so this list keeps
// its five lines of text and eighteen blanks, and a width that reaches past the picture.
constexpr const char* kHelpColumnsRows[] = {
    "TILO prints 1 to 5 rows of 1 to 5 columns of page images on each piece",
    "of paper.  With Zigzag (horizontal) order, page 2 is printed to the right",
    "of page 1; with NoZigzag (vertical) order, page 2 is printed below",
    "page 1.  Press + or - on this row to change the layout.",
    "Your current settings look like:",
    // clang-format off
    " ", " ", " ", " ", " ", " ", " ", " ", " ",
    " ", " ", " ", " ", " ", " ", " ", " ", " ",
    // clang-format on
    nullptr,
};

constexpr const char* kHelpMargins[] = {
    "The margins are the distances from the edges of the paper to the outer",
    "edges of the page boxes: left, right, top and bottom.  They are given",
    "in laser printer dots of 1/300 inch, so 300 dots make one inch; the",
    "inches are shown beside the dots.",
    " ",
    "A margin can be set from 100 to 500 dots, in steps of 10 with + or -.",
    nullptr,
};

constexpr const char* kHelpHeaders[] = {
    "Headers print at the top or bottom of each sheet, or above each page",
    "box.  There are five lines each for the top, bottom and in-box headers;",
    "blank all the lines of a section to leave that header out.",
    " ",
    "Each line has a left, a center and a right part, separated by the",
    "vertical bar |, as in:",
    "  Left Justified Text  || Right Justified Text (center omitted)",
    " ",
    "These variables, in upper or lower case, are replaced by their values:",
    "  %ds Thursday     %d3 Thu        %da 15         %yr 94",
    "  %ms March        %m3 Mar        %mo 03         %y4 1994",
    "  %hr 14           %h2 2          %ap P or A     %mn 59",
    "  %sc 59           %pn the page number       %pt the number of pages",
    "  %us your login name                        %hn the computer's name",
    " ",
    "The date and time are those at which printing started.  An f before a",
    "variable takes the date and time of the file being printed instead:",
    "%fds is the day name of the file's date.  %fnm is the file name,",
    "%fpa its path as it was found and %fsz the file size in bytes.",
    "%pn counts the page boxes of the file in in-box headers and the sheets",
    "in headers at the top or bottom; %pt is their total (? for a pipe).",
    " ",
    "In the header editor, press " HOT "F" HOT "3 when you are done.",
    nullptr,
};

// The Printing Style screen.

constexpr const char* kHelpWrap[] = {
    "With Wrap, the words of several input lines are filled into each",
    "printed line, as in a paragraph; an empty line or an indented line",
    "starts a new paragraph.  Use Wrap for reading material.",
    " ",
    "With NoWrap, each end of an input line also ends an output line, and a",
    "line too long for the page box goes on in the next line.  The Truncate",
    "option decides how such a line is broken.",
    nullptr,
};

constexpr const char* kHelpTruncate[] = {
    "An input line that does not fit on one output line is broken in one of",
    "two ways:",
    " ",
    "NoTruncate: each output line takes as many whole words as possible,",
    "            and the words that do not fit go on the next line.",
    "Truncate:   each output line takes as many characters as possible,",
    "            so a word may be cut and finished on the next line.",
    " ",
    "Truncate is useful for tables of data.",
    nullptr,
};

constexpr const char* kHelpJustify[] = {
    "Justification gives the text a straight right edge, as in a book.  The",
    "space left over at the end of a line is spread over the gaps between",
    "its words, so that the last word ends at the right edge of the box.",
    " ",
    "The amount of space spread is limited: a gap is never stretched past",
    "three blanks.  Short lines, such as the last line of a paragraph,",
    "therefore stay unjustified, with a ragged end.",
    " ",
    "Justify works best together with Wrap, which fills each line with",
    "words.  A run of blanks between two words counts as one gap.",
    " ",
    "With NoJustify, the right edge of the text is ragged.",
    nullptr,
};

constexpr const char* kHelpFontSpacing[] = {
    "TILO has two built-in fonts.  In the Fixed Space font every letter has",
    "the same width, as on a typewriter.  In the Proportional font each",
    "letter has its own width: an i is narrow and an m is wide, so more",
    "text fits on a line and it reads like a book.",
    " ",
    "Proportional letters do not line up from one line to the next, so",
    "columns of figures come out crooked.  Tables of data want the Fixed",
    "Space font.",
    " ",
    "Press + or - to switch between the two fonts.",
    nullptr,
};

constexpr const char* kHelpLeading[] = {
    "This value sets the space between the printed lines in one of two ways.",
    " ",
    "A value of 0 to 24 is the leading: the number of laser printer dots of",
    "1/300 inch put between the printed lines, in addition to the height of",
    "the letters.  TILO starts with a leading of 6; a leading of 0 sets the",
    "lines as close as the font allows.",
    " ",
    "A value of 25 or more is the number of lines of text per page box",
    "instead: TILO spreads that many lines evenly over the height of each",
    "box, and the row then reads \"Lines per box\".",
    " ",
    "A very large number, such as 999, packs in the most lines: the lines",
    "then follow each other with no space between them, as many as fit.",
    " ",
    "Press + or - to step the value by one, from 0 up to 999.  Going past",
    "either end is refused with a beep.",
    nullptr,
};

constexpr const char* kHelpGreyBars[] = {
    "Grey bars shade alternate groups of output lines, so that the eye can",
    "follow a line across the page, as on the striped paper of computer",
    "printouts.  Groups of 3 lines are common.",
    " ",
    "The group size can be 1 to 5 lines.  Press + or - to step through the",
    "sizes; one step past 5 gives No Grey bar, which turns the shading off,",
    "and one more step gives groups of 1.",
    nullptr,
};

constexpr const char* kHelpPageBreak[] = {
    "Several files can be printed in one run, for example by naming them",
    "with wildcards on the command line:",
    " ",
    "        tilo *.let *.doc",
    " ",
    "With No Page Break, each new file begins in the next page box, on the",
    "same piece of paper when a box is left on it.",
    " ",
    "With Page Break, each new file begins on a new piece of paper, so that",
    "the files can be handed out separately.",
    nullptr,
};

constexpr const char* kHelpSides[] = {
    "Simplex printers, such as the HP LJ II, print on one side of the paper.",
    "The Odd and Even options print only the odd or only the even sides, so",
    "that both sides can be printed in two runs, for example with a shell",
    "script of three lines:",
    " ",
    "        tilo -O $1",
    "        echo Flip pages as necessary",
    "        tilo -E $1",
    " ",
    "Duplex printers, such as the HP LJ IID, print both sides in one run.",
    "Choose Duplex Top for top binding, like a flip chart, or Duplex Side",
    "for side binding, like a book.",
    " ",
    "Both Even and Odd pages prints every page, on one side of each sheet.",
    " ",
    "Press + or - to step through the five choices.",
    nullptr,
};

constexpr const char* kHelpLineNumbers[] = {
    "With Number the lines, each line of the input is printed with its",
    "number at its left, in a column of its own; a line that goes on over",
    "several output lines shows its number once.  The lines of each file",
    "count from 1.",
    " ",
    "Press + or - to turn the numbers on or off.",
    nullptr,
};

constexpr const char* kHelpHighlighting[] = {
    "Source highlighting prints program text with keywords, control flow",
    "and types in bold and comments in oblique, as a syntax-highlighting",
    "library knows them.  The language comes from each file's name (.c,",
    ".py, Makefile and so on); --highlight=LANG on the command line names",
    "one for every file instead.",
    " ",
    "Press + or - to turn the highlighting on or off.",
    nullptr,
};

// The Printer screen.

constexpr const char* kHelpDevice[] = {
    "The Device option tells TILO how your printer is attached: LPT1 to LPT3",
    "(/dev/lp0 to /dev/lp2), COM1 or COM2 (/dev/ttyS0, /dev/ttyS1).  The",
    "device Printer writes the output to the file PRINTER in the current",
    "directory instead, for printing later or for transfer to other machines.",
    " ",
    "Press + or - to step through these devices, or Enter to type any other:",
    "a path, pdf:FILE, png:PREFIX, socket://HOST[:PORT], cups or cups:QUEUE,",
    "as the -D option of the command line takes them.",
    nullptr,
};

constexpr const char* kHelpPermanent[] = {
    "Permanent keeps the soft fonts that TILO downloads in the printer for",
    "later use, until the printer is switched off.  Later runs can then use",
    "them without downloading them again (see the Resident option).",
    " ",
    "NoPermanent uses temporary soft fonts only: the printer drops them at",
    "the end of the job.",
    nullptr,
};

constexpr const char* kHelpResident[] = {
    "Resident tells TILO that the soft fonts are still in the printer from",
    "an earlier run with the Permanent option, so the download is skipped",
    "and printing starts at once.",
    " ",
    "NoResident downloads the fonts as necessary.  Choose it when the",
    "printer has been switched off since the fonts were made permanent, or",
    "when in doubt.",
    nullptr,
};

constexpr const char* kHelpPaperSize[] = {
    "TILO prints on four sizes of paper:",
    " ",
    "    1  Letter     (8.5 by 11 inches)",
    "    2  Executive  (7.25 by 10.5 inches)",
    "    3  Legal      (8.5 by 14 inches)",
    "    4  A4         (210 by 297 mm)",
    " ",
    "Each is printed portrait, the height greater than the width, unless the",
    "Orientation row turns it (landscape).  Choose the size of the paper in",
    "your printer; press + or - to step through the sizes.",
    nullptr,
};

constexpr const char* kHelpSoftFont[] = {
    "TILO has two built-in soft fonts, a fixed-space and a proportional one,",
    "which it downloads to the printer.  You can use a soft font of your own",
    "instead: give the name of its file, with its path when it is not in the",
    "current directory.  TILO downloads that font and measures it for its",
    "character spacing.",
    " ",
    "A small proportionally spaced font comes as an example: tilo-small.sfp.",
    " ",
    "A name that begins with a blank brings back the built-in fonts.",
    nullptr,
};

// Complaints: 1200 plus the complaint number.

constexpr const char* kHelpNoMeaning[] = {
    "The key you pressed doesn't",
    "have a meaning to TILO.",
    nullptr,
};

constexpr const char* kHelpLayoutKeys[] = {
    "The key you pressed doesn't have a meaning on this screen.",
    " ",
    "These keys change the layout of the page images:",
    " ",
    "    " HOT "C   one more column, up to 5, and then back to 1",
    "    " HOT "R   one more row, up to 5, and then back to 1",
    "    " HOT "Z   switch between ZigZag and NoZigZag order",
    " ",
    "The picture shows the new layout after each key, and the option row",
    "shows it when you are done.  The lower-case letters c, r and z work",
    "as well.",
    " ",
    "Press " HOT "F" HOT "3 when the layout is correct; Esc does the same.",
    nullptr,
};

constexpr const char* kHelpLeadingRange[] = {
    "The value you asked for is outside the range of this option.",
    " ",
    "From 0 to 24 the value is the leading: the number of laser printer",
    "dots of 1/300 inch put between printed lines.  The leading cannot go",
    "below 0.",
    " ",
    "Above 24 the value is the number of lines per page box instead, from",
    "25 to 999.  It cannot go above 999.",
    " ",
    "A number of lines larger than what fits in a box is no error: TILO then",
    "uses as many lines as possible.",
    " ",
    "Press + or - to step the value within its range.",
    nullptr,
};

constexpr const char* kHelpOrientation[] = {
    "Portrait prints each sheet upright, the height greater than the width.",
    "Landscape turns the paper, so that the page boxes are laid out across",
    "its longer side; the built-in fonts are turned with it.",
    " ",
    "Press + or - to turn the paper.",
    nullptr,
};

constexpr const char* kHelpNoHighlighting[] = {
    "This tilo cannot highlight source text: it was built",
    "without the syntax-highlighting library, or its module",
    "tilo-highlight.so is missing.",
    nullptr,
};

constexpr const char* kHelpScreenOnOutput[] = {
    "The screen is on standard output, so the job cannot",
    "go there: name - or pdf:- with -D on the command line,",
    "and the screen goes to the terminal instead.",
    nullptr,
};

constexpr const char* kHelpTabRange[] = {
    "The value for tabs must be in the",
    "range of 1 to 9.  You cannot exceed",
    "this range.",
    nullptr,
};

constexpr const char* kHelpMarginRange[] = {
    "The margin value must be in",
    "the range of 100 to 500.",
    nullptr,
};

}  // namespace

const HelpTopic helpTopics[] = {
    {1, false, kHelpMenu},
    {2, false, kHelpPrint},
    {3, false, kHelpQuit},
    {5, false, kHelpCustomize},
    {6, false, kHelpInput},
    {7, false, kHelpPageLayout},
    {8, false, kHelpPrintingStyle},
    {9, false, kHelpPrinter},
    {10, false, kHelpFiles},
    {601, false, kHelpSpacing},
    {602, false, kHelpFormfeeds},
    {603, false, kHelpTabs},
    {604, false, kHelpDotCommands},
    {605, false, kHelpEncoding},
    {701, false, kHelpGrid},
    {702, true, kHelpColumnsRows},
    {703, false, kHelpMargins},
    {704, false, kHelpMargins},
    {705, false, kHelpMargins},
    {706, false, kHelpMargins},
    {707, false, kHelpHeaders},
    {801, false, kHelpWrap},
    {802, false, kHelpTruncate},
    {803, false, kHelpJustify},
    {804, false, kHelpFontSpacing},
    {805, false, kHelpLeading},
    {806, false, kHelpGreyBars},
    {807, false, kHelpPageBreak},
    {808, false, kHelpSides},
    {809, false, kHelpLineNumbers},
    {810, false, kHelpHighlighting},
    {901, false, kHelpDevice},
    {902, false, kHelpPermanent},
    {903, false, kHelpResident},
    {904, false, kHelpPaperSize},
    {905, false, kHelpSoftFont},
    {906, false, kHelpOrientation},
    {1202, false, kHelpNoMeaning},
    {1203, false, kHelpLayoutKeys},
    {1205, false, kHelpLeadingRange},
    {1206, false, kHelpTabRange},
    {1207, false, kHelpMarginRange},
    {1208, false, kHelpNoHighlighting},
    {1209, false, kHelpScreenOnOutput},
};

const int helpTopicCount = sizeof(helpTopics) / sizeof(helpTopics[0]);

const HelpTopic* findHelpTopic(int topic) {
  for (const HelpTopic& t : helpTopics) {
    if (t.topic == topic) return &t;
  }
  return nullptr;
}

#undef HOT
