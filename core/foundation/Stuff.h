#pragma once
// Shared routines: paths, folder scans, text positions, dates and batch modes.
#include "StuffBatchMode.h"
#include "StuffDates.h"
#include "StuffPaths.h"
#include "StuffPositions.h"
#include "StuffScan.h"
