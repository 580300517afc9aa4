// User and host names from the C library.
#include "platform/system_names.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string loginName() {
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && pw->pw_name[0] != '\0') {
    return pw->pw_name;
  }
  for (const char* variable : {"USER", "LOGNAME"}) {
    const char* name = std::getenv(variable);
    if (name && name[0] != '\0') return name;
  }
  return "?";
}

std::string hostName() {
  char name[256] = {};
  // A name that fills the buffer may come without its NUL; the last byte stays one.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "?";
  return name;
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return home;
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] != '\0') {
    return pw->pw_dir;
  }
  return "";
}

std::string configFolder() {
  // A relative XDG_CONFIG_HOME is to be ignored: it would name a folder of the current one.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  const std::string home = homeFolder();
  if (home.empty()) return "";
  return home + (home.back() == '/' ? "" : "/") + ".config";
}
