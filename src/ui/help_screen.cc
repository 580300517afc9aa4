// The help window and its wait. Screen rows and columns from 0.
#include "ui/help_screen.h"

#include "ui/front_end.h"
#include "ui/help_texts.h"
#include "ui/screen.h"

void showHelp(FrontEnd& run, int topic) {
  const HelpTopic* help = findHelpTopic(topic);
  if (!help) return;
  Screen& screen = run.screen;
  const int top = showMessageWindow(run, help->lines, help->layoutPreview);
  ClickWait clicks(screen);
  for (;;) {
    if (top > 9) twinkleTick(run, 15);  // the banner still shows: it goes on twinkling
    if (keyWaiting(screen)) {
      if (readKey(screen) == 0) readKey(screen);
      break;
    }
    if (mousePoll(screen)) break;
  }
  if (top < 9) {
    fillRect(screen, 0, kScreenColumns - 1, 0, 10, kBackgroundChar, screen.normalAttr);
    repaintBanner(run);
  }
}
