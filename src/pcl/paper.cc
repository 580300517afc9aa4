// The table of papers.
#include "pcl/paper.h"

const Paper kPapers[kPaperCount] = {
    {"Letter",
     "Letter - Landscape",
     "na_letter_8.5x11in",
     Pcl::PaperLetter,
     66,
     {2350, 1150, 750, 573, 438},
     {3100, 1525, 1000, 760, 588},
     {40, 50, 50, 20, 40},
     {160, 80, 50, 40, 30},
     {236, 110, 76, 56, 45}},
    {"Executive",
     "Exec.  - Landscape",
     "na_executive_7.25x10.5in",
     Pcl::PaperExecutive,
     63,
     {1975, 970, 625, 479, 363},
     {2950, 1450, 950, 723, 558},
     {40, 35, 50, 20, 40},
     {140, 66, 44, 33, 25},
     {210, 100, 60, 50, 40}},
    {"Legal",
     "Legal  - Landscape",
     "na_legal_8.5x14in",
     Pcl::PaperLegal,
     84,
     {2350, 1150, 750, 573, 438},
     {4000, 1975, 1300, 985, 768},
     {40, 50, 50, 20, 40},
     {160, 80, 50, 40, 30},
     {280, 140, 90, 70, 50}},
    {"A4",
     "A4     - Landscape",
     "iso_a4_210x297mm",
     Pcl::PaperA4,
     70,
     {2288, 1127, 729, 557, 426},
     {3307, 1629, 1069, 812, 629},
     {40, 35, 50, 20, 40},
     {160, 80, 50, 39, 30},
     {230, 110, 70, 50, 40}},
};

const Paper& paperOf(int paperSize) {
  return kPapers[paperSize >= 1 && paperSize <= 2 * kPaperCount ? (paperSize - 1) % kPaperCount
                                                                : 0];
}
