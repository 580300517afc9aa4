// Where a job's bytes go. A device is made from its name (nothing is opened then), opened once,
// written in whole buffers by the stream in front of it, and ended once; its end says whether the
// whole job arrived. Further kinds (a socket, a spooler, pictures) are devices of their own.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

class Device {
 public:
  explicit Device(std::string name) : name_(std::move(name)) {}
  virtual ~Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // The name as the user gave it: what a failure shows.
  const std::string& name() const { return name_; }

  // The file this device writes, when it writes one, so that the job can refuse to print into
  // a file it reads; empty for devices that are no file.
  virtual std::string filePath() const { return {}; }

  // False when the device cannot take the job; note() may then say why and what to do.
  virtual bool open() = 0;
  // Takes all the bytes, or false: then the job cannot arrive whole.
  virtual bool write(const char* data, std::size_t n) = 0;
  // A write may have to wait (a port, a pipe, a socket): the screen should show first.
  virtual bool mayWait() const { return false; }
  // Ends the job on the device: whatever it still holds is delivered and it is closed. True
  // only when every byte of the job arrived. Called once; a device never opened ends false.
  virtual bool end() = 0;
  // Ends a job that did not complete (the run failed before the job's end), instead of end(): a
  // device that replaces something whole at its end (pictures renamed over their files) leaves
  // it as it was. Others end as they always do.
  virtual void abandon() { end(); }

  // The file behind an open device, so that the job never reads its own output.
  virtual bool identity(dev_t* device, ino_t* inode) const {
    (void)device;
    (void)inode;
    return false;
  }
  // A line for the user about a failure: what the device stands for and what to do.
  const std::string& note() const { return note_; }
  // A line for the user after a good end (a spooler's job number), or empty.
  virtual std::string receipt() const { return {}; }

  // What the job is called where it is listed (a spooler's queue): the name of its first file,
  // given before open(); empty when the job has no file.
  void setJobTitle(std::string title) { jobTitle_ = std::move(title); }
  const std::string& jobTitle() const { return jobTitle_; }
  // Whose job it is, where that is not this process's user (a spooled job's owner); empty:
  // this process's user.
  void setJobOwner(std::string owner) { jobOwner_ = std::move(owner); }
  const std::string& jobOwner() const { return jobOwner_; }
  // Asked before open() when the job wants more than one copy: true when the device makes the
  // copies itself (a spooler, by its own copies option), false when the job asks the printer.
  virtual bool takeCopies(int copies) {
    (void)copies;
    return false;
  }

 protected:
  void setNote(std::string note) { note_ = std::move(note); }

 private:
  std::string name_;
  std::string note_;
  std::string jobTitle_;
  std::string jobOwner_;
};

// Drops every byte; the stream for the sheets that odd-only or even-only printing skips.
class DiscardDevice : public Device {
 public:
  DiscardDevice() : Device("NUL") {}
  bool open() override { return true; }
  bool write(const char*, std::size_t) override { return true; }
  bool end() override { return true; }
};

// A file or a device node, written through a descriptor. A file is created or emptied when
// `create` is set; a node of the device table is only opened, never created.
class FileDevice : public Device {
 public:
  FileDevice(std::string name, std::string path, bool create);
  // An open descriptor that the device takes over (tests).
  FileDevice(std::string name, int fd);
  ~FileDevice() override;

  std::string filePath() const override { return path_; }
  bool open() override;
  bool write(const char* data, std::size_t n) override;
  bool mayWait() const override { return !regular_; }
  bool end() override;
  bool identity(dev_t* device, ino_t* inode) const override;

 protected:
  int fd() const { return fd_; }
  // Takes over an open descriptor, as open() would have opened it (a device of another kind
  // opens its descriptor itself).
  void adopt(int fd);
  // Called by open() when the path cannot be opened, with errno's value. A note it does not set
  // is the path and the system's reason.
  virtual void openFailed(int error) { (void)error; }
  // Called once, when a write or the closing fails, with errno's value (ENOSPC for a write that
  // took nothing). A note it does not set is the path and the system's reason.
  virtual void writeFailed(int error) { (void)error; }

 private:
  void noteWriteFailure(int error);

  std::string path_;
  bool create_ = true;
  int fd_ = -1;
  bool regular_ = true;
  bool failed_ = false;
};
