#include "uVersion.h"
