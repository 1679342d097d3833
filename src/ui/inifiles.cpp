#include "ui/inifiles.h"
