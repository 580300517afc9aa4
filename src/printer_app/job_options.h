// The print options of the Printer Application as IPP names them, and how they land on the
// program's settings. A value is a string as IPP's text form gives it: "true", "3", "1-2,5-5",
// a keyword or a text. Lengths are the settings' own (dots of 1/300 inch).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct Settings;

// Options in the order they apply: a later one wins.
using IppOptions = std::vector<std::pair<std::string, std::string>>;

// The syntax of one of the program's own (vendor) options, as the printer publishes it.
enum class OptionSyntax { Boolean, Range, Keyword, Text };

struct VendorOption {
  const char* name;
  OptionSyntax syntax;
  int lower = 0, upper = 0;                // Range
  std::vector<const char*> keywords = {};  // Keyword
  const char* label = "";                  // as the web pages show it
};

// The program's own options: the grid, the order, grid lines, wrapping, justification, grey
// bars, line numbers, highlighting and the fifteen header lines. At most 32, as PAPPL takes.
const std::vector<VendorOption>& vendorOptions();

// The sizes of paper the program lays out, by their IPP (PWG) names, in the order of the
// settings' paper sizes 1-4.
const std::vector<const char*>& paperNames();

// The values that a new printer starts with, the program's stored defaults: the vendor
// options, "media" and "sides".
IppOptions storedDefaults();

// The PWG paper name of a settings paper size (landscape sizes as their portrait paper).
const char* paperName(int paperSize);

// The number-up values offered, and the grid (rows x columns) that each becomes.
const std::vector<int>& numberUpValues();

// Applies the options one after the other: the standard ones (copies, sides, media,
// orientation-requested, page-ranges, number-up) and the vendor ones; any other name is left
// to the server. False, with the reason in *error, for a value that the printer does not take.
// *highlight receives the language of tilo-highlight ("" for none).
bool applyIppOptions(const IppOptions& options, Settings& settings, std::string* highlight,
                     std::string* error);
