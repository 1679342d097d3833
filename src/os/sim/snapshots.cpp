#include "os/sim/snapshots.h"
