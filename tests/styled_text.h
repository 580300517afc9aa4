// Reading highlighted text back from a job: the style each text run printed in, found from the
// font selection in force, and the lines of a page box with their styled runs marked.
#pragma once

#include <string>
#include <vector>

#include "highlight/highlight.h"
#include "tests/pcl_reader.h"

// The style of a run: bold or oblique when the font selected last was chosen by that ID.
TextStyle printedStyle(const PclJob& job, const PclText& t, int boldId = 16385,
                       int obliqueId = 16386);

// The lines of the first page box of a Letter 2 x 2 job without headers (as firstBoxLines finds
// them), bold runs between '*', oblique runs between '_'.
std::vector<std::string> markedBoxLines(const PclJob& job, int boldId = 16385,
                                        int obliqueId = 16386);

// Every text of the job as "sheet:x,y:text", the runs printed at one place joined: what a job
// prints, whatever fonts it prints in.
std::vector<std::string> placedTexts(const PclJob& job);
