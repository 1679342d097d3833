#include "os/sim/system.h"
