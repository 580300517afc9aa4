// Turns a PCL job into pictures, for looking at a job by hand:
//     pclrender JOB.pcl out.pdf
//     pclrender JOB.pcl --png PREFIX [--grey]      (PREFIX-1.png, PREFIX-2.png, ...)
// Exit status 0 when the pictures were made, 5 when they could not be written, 2 for bad usage
// and 1 when the job could not be read.
#include <cstdio>
#include <cstring>
#include <string>

#include "render/render.h"

int main(int argc, char** argv) {
  RenderOptions options;
  std::string job;
  bool havePath = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      options.kind = PictureKind::Png;
      options.path = argv[++i];
      havePath = true;
    } else if (std::strcmp(argv[i], "--grey") == 0) {
      options.grey = true;
    } else if (job.empty()) {
      job = argv[i];
    } else if (!havePath) {
      options.path = argv[i];
      havePath = true;
    } else {
      job.clear();
      break;
    }
  }
  if (job.empty() || !havePath) {
    std::fprintf(stderr,
                 "usage: pclrender JOB.pcl OUT.pdf | pclrender JOB.pcl --png PREFIX [--grey]\n");
    return 2;
  }
  const RenderResult result = renderPclFile(job, options);
  for (const std::string& note : result.notes) std::printf("%s\n", note.c_str());
  if (!result.ok) {
    std::fprintf(stderr, "%s\n", result.error.c_str());
    return result.failedPath.empty() ? 1 : 5;
  }
  std::printf("%d side%s\n", result.sides, result.sides == 1 ? "" : "s");
  return 0;
}
