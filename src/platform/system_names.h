// The names the system knows the user and the machine by, as a header shows them.
#pragma once

#include <string>

// The login name of the effective user, from the user database; where it has none, $USER or
// $LOGNAME; "?" when nothing names the user.
std::string loginName();

// The host name; "?" when the system gives none.
std::string hostName();
