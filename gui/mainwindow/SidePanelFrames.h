#pragma once
// The side-panel frames of the main window: item details, item preview, the folder panel
// and folder watching; SidePanelHost wires them to the window's views.
#include "FolderPanelU.h"
#include "ItemDetailsU.h"
#include "ItemPreviewU.h"
#include "SidePanelHost.h"
#include "WatchFolderU.h"
