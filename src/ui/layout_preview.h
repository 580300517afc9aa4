// The picture of the page boxes on a sheet, numbered in the order they are filled, with the
// rows, columns and order written beside it. Drawn at fixed screen cells over a 23-line window.
#pragma once

struct FrontEnd;

// Draws the picture for settings.rows, settings.columns and settings.zigzag in normalAttr:
// boxes from row 8, column 29; the three setting lines at column 15 of rows 12-14.
void drawLayoutPreview(FrontEnd& run);

// The rows and columns screen: R, C and Z change rows, columns and the order at once, the
// picture following; F3 or Esc leaves it and the option screen is drawn again.
void rowsColumnsScreen(FrontEnd& run);
