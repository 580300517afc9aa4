// The fixed device table of the settings record.
#include "base/settings.h"

const char* const deviceTable[kDeviceCount] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "PRINTER"};
