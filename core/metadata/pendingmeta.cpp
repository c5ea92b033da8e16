// The placeholder readers have no code of their own.
#include "pendingmeta.h"
