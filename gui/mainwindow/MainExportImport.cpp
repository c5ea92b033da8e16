// The main window's list export and the import of new names from a CSV file.
#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

#include "BatchList.h"
#include "BatchMethod_List.h"
#include "CSVImportU.h"
#include "ExportU.h"
#include "ItemsListHelper.h"
#include "MainU.h"
#include "PlatformUtils.h"
#include "PromptService.h"
#include "QtText.h"

namespace morv {

// After BuildImportMenu: "Files from CSV" comes first in the import menu.
void TMorvMain::ListSaveClick() {
    TfrmExport dialog(this);
    dialog.ActiveColumns = ListView() ? ListView()->Columns() : nullptr;
    dialog.Items = CurrentItems;
    dialog.ItemsAreFiles = FileMode;
    Prompts().ShowModal(dialog);
}

void TMorvMain::mniImportFilesCSVFileClick() {
    std::vector<std::string> originals;
    std::vector<std::string> newNames;
    {
        TfrmCSVImport dialog(this);
        dialog.IsFolders = !FileMode;
        if (Prompts().ShowModal(dialog) != mrOK) return;
        originals = dialog.GetOriginalFilenames();
        newNames = dialog.GetNewFilenames();
    }
    // Pairs whose original is not there are dropped, so the names stay aligned.
    for (std::size_t i = originals.size(); i-- > 0;) {
        const bool there = FileMode ? TPlatformUtils::FileExists(originals[i])
                                    : TPlatformUtils::DirectoryExists(originals[i]);
        if (there) continue;
        originals.erase(originals.begin() + static_cast<std::ptrdiff_t>(i));
        newNames.erase(newNames.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (originals.empty()) return;
    if (FileMode)
        AddItems(originals, 0);
    else
        AddFoldersAsItems(originals, true, false);
    auto method = std::make_unique<TBatchMethodList>();
    method->Active = true;
    method->NewNames = std::move(newNames);
    method->ApplyTo = TApplyTo::nameandextension;
    InsertMethodPanel(std::move(method), true, -1);
    RestartAutoTest();
}

}  // namespace morv
