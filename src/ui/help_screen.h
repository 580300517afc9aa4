// The help window: the text of one topic in a framed window over the current screen, until a key
// or a click.
#pragma once

struct FrontEnd;

// Shows the topic and waits; the key or click that closes the window is consumed. A window that
// covered the banner leaves rows 0-10 filled with the background and the banner painted back.
// A topic the table does not hold shows nothing.
void showHelp(FrontEnd& run, int topic);
