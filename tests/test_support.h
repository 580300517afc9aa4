// Helpers shared by the tests: a fresh run with the delivered settings, printer output captured
// in memory, and small byte-string utilities.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/run.h"
#include "frame/settings_block.h"

struct TestRun {
  std::unique_ptr<Run> run;
  std::array<char, kStoredBlockSize> block;
  std::string printed;  // what reached the printer stream

  TestRun();
  Run& operator*() { return *run; }
  Run* operator->() { return run.get(); }
  // Flushes the printer stream into `printed` and returns it.
  const std::string& bytes();
};

// Runs fn and returns the termination code it ended with, or -1 when it returned.
int terminationCode(const std::function<void()>& fn);

// "\x1b" written as "E" (escape) to make expectations readable: every '~' becomes byte 27.
std::string esc(const std::string& text);

// A temporary directory, removed with everything in it when the object goes.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  std::string file(const std::string& name) const { return path + "/" + name; }
  void write(const std::string& name, const std::string& contents) const;
};

std::string readFile(const std::string& path);

// Runs the built program with the arguments in dir; returns its exit status and fills out.
int runTilo(const std::string& dir, const std::vector<std::string>& args, std::string* out,
            const std::vector<std::string>& env = {});
