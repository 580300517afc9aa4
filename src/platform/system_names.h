// The names the system knows the user and the machine by, as a header shows them.
#pragma once

#include <string>

// The login name of the effective user, from the user database; where it has none, $USER or
// $LOGNAME; "?" when nothing names the user.
std::string loginName();

// The host name; "?" when the system gives none.
std::string hostName();

// The user's home folder: $HOME, or where none is set, the home of the user's account; "" when
// neither names one.
std::string homeFolder();

// The folder of the user's configuration files: $XDG_CONFIG_HOME when it is an absolute path,
// else the home folder's .config; "" when no home is known.
std::string configFolder();
