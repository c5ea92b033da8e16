#pragma once
// Hosting of the side-panel frames in the main window: creation, the current item of the
// views handed to the details and preview frames once the selection settles, the
// settings they keep, and helpers the frames share.
#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace morv {

class TMorvMain;
class TfrmFolderPanel;

// Creates the four frames in their panels (details, preview, folder, watch) and wires
// them to the views.
void InstallSidePanels(TMorvMain& main);
// The folder panel frame (null before InstallSidePanels).
TfrmFolderPanel* FolderPanelFrame(const TMorvMain& main);
// After the settings were applied: the favourites again.
void SidePanelsApplyConfig(TMorvMain& main);
// At destruction, before the settings are saved: the folder panel's state.
void SaveSidePanelState(TMorvMain& main);
// The current item may have changed: the shown frames follow after a short pause.
void SidePanelsCurrentItemChanged(TMorvMain& main);

// A panel title bar like the main window's (a bar named name + "Title" holding the bold
// label name).
QWidget* PanelTitleBar(QWidget* parent, const char* name, const QString& caption);

}  // namespace morv
