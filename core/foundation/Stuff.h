#pragma once
// Shared routines: paths, folder scans, text positions, dates and batch modes.
#if __has_include("StuffPaths.h")
#include "StuffPaths.h"
#endif
#if __has_include("StuffScan.h")
#include "StuffScan.h"
#endif
#if __has_include("StuffPositions.h")
#include "StuffPositions.h"
#endif
#if __has_include("StuffDates.h")
#include "StuffDates.h"
#endif
#if __has_include("StuffBatchMode.h")
#include "StuffBatchMode.h"
#endif
