// The help table: the text of every help topic, as constant data. Topics are numbered like what
// they explain: main-menu entries by their function-key number, option rows by their item number,
// and the complaints after a refused key or value by 1200 plus the complaint number.
#pragma once

// The byte before a character that shows the character highlighted (the hot-key marker).
inline constexpr char kHelpHotKeyMarker = '\xfe';

// Widest line of a help text in bytes, markers included, so that the framed window fits the screen.
inline constexpr int kHelpLineMax = 76;

struct HelpTopic {
  int topic;
  bool layoutPreview;        // the page-box layout picture is drawn over the blank lines
  const char* const* lines;  // ended by nullptr; a paragraph break is a single blank, never ""
};

extern const HelpTopic helpTopics[];
extern const int helpTopicCount;

// The entry for a topic number, or nullptr when the table has no such topic.
const HelpTopic* findHelpTopic(int topic);
