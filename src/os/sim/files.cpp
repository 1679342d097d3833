#include "os/sim/files.h"
