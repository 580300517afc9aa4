// The terminal: shows the text page with ncursesw on the terminal's alternate screen, at the top
// left, and takes keys and mouse clicks from it. One terminal per process; the page is 80 x 25
// cells and the terminal must be at least that large to show it.
#pragma once

struct Screen;

enum class TerminalStatus {
  Started,
  NotATerminal,           // standard input or output is not a terminal
  NoControllingTerminal,  // /dev/tty cannot be opened: the process has no terminal
  TooSmall,               // fewer than 25 lines or 80 columns
  Unusable,               // the terminal type is unknown, or cannot place the cursor
  InputIsText,            // standard input is the terminal, and it is read as a file to print
  Held,                   // another run shows its full screen on the same terminal
};

// Where the screen is drawn and keys are read: standard input and output, or the controlling
// terminal (/dev/tty) when standard output carries something else, as the job.
enum class TerminalPlace { StandardStreams, Controlling };

// Standard input is a terminal.
bool inputIsTerminal();

// Takes the terminal and sets screen.backend. On any status but Started the terminal is left as
// it was and nothing is drawn. While it is taken, SIGINT, SIGTERM, SIGHUP and SIGQUIT give the
// terminal back and end the process by the same signal (exit status 128 + signal); so does an
// exception that nothing catches. A process that the signal finds outside the terminal's
// foreground (stopped with Ctrl-Z) leaves the terminal to the shell. While it is taken, output
// flow control is off (Ctrl-S is a key), pastes come bracketed (ui/keys), and a hang-up or end
// of file ends a wait for a key with a Termination of code 129. The size is the window's, never
// that of LINES and COLUMNS. Calling it again while started changes nothing.
TerminalStatus terminalStart(Screen& screen, TerminalPlace place = TerminalPlace::StandardStreams);

// The message for a start that failed, for the caller to show (empty for Started).
const char* terminalProblem(TerminalStatus status);

// Gives the terminal back in its normal state (normal screen, cursor, modes, mouse reporting off)
// and clears screen.backend. Safe to call when the terminal is not taken, and more than once.
// Call it before the screen it was started with goes away.
void terminalStop();
