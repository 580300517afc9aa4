// DOS text reading over a POSIX file descriptor.
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/cp437.h"

bool TextFile::open(const std::string& path) {
  close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  ended_ = false;
  pos_ = end_ = 0;
  return true;
}

void TextFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ended_ = true;
  pos_ = end_ = 0;
}

bool TextFile::fill() {
  if (ended_ || fd_ < 0) return false;
  if (pos_ > 0) {
    std::memmove(buffer_, buffer_ + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  while (end_ < sizeof buffer_) {
    ssize_t n = ::read(fd_, buffer_ + end_, sizeof buffer_ - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
  }
  return true;
}

std::size_t TextFile::readPiece(char* dest, std::size_t limit) {
  std::size_t count = 0;
  while (count < limit) {
    if (pos_ == end_ && !fill()) break;
    unsigned char c = buffer_[pos_];
    if (c == 26) {  // Ctrl-Z: the file ends here
      ended_ = true;
      pos_ = end_ = 0;
      break;
    }
    if (c == '\r') {
      ++pos_;
      continue;
    }
    if (c < 0x80) {
      ++pos_;
      dest[count++] = static_cast<char>(c);
      if (c == '\n') break;
      continue;
    }
    if (utf8Incomplete(buffer_ + pos_, end_ - pos_) && fill() && pos_ != end_) {
      // fill() moved the unread bytes to the start; decide again with more of them
      continue;
    }
    char32_t u;
    int len = decodeUtf8(buffer_ + pos_, end_ - pos_, &u);
    if (len == 0) {
      dest[count++] = static_cast<char>(c);
      ++pos_;
    } else {
      dest[count++] = static_cast<char>(cp437FromUnicode(u));
      pos_ += static_cast<std::size_t>(len);
    }
  }
  // A piece that filled the limit takes the line feed that follows it, if one does.
  if (count == limit && count > 0 && dest[count - 1] != '\n') {
    while (pos_ < end_ || fill()) {
      if (buffer_[pos_] == '\r') {
        ++pos_;
        continue;
      }
      if (buffer_[pos_] == '\n') {
        ++pos_;
        dest[count++] = '\n';
      }
      break;
    }
  }
  return count;
}
