#include "Exception.h"
#include "Types.h"
#include "uVersion.h"
