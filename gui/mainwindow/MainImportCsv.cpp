// The main window's import menu: CSV data for the items.
#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "BatchList.h"
#include "CSVImportDataU.h"
#include "CommandActions.h"
#include "MainU.h"
#include "PromptService.h"
#include "QtText.h"

namespace morv {

// The menu is a child of the window and Qt deletes it with the window, so the captured pointer
// stays valid as long as the rows can be clicked.
void TMorvMain::BuildImportMenu() {
    PopupImport = new QMenu(this);
    PopupImport->setObjectName(QStringLiteral("PopupImport"));
    AddCommandRows(*this, PopupImport, {
        {"mniImportFilesCSVFile", UIN("mainu.mniimportfilescsvfile", "Files from CSV"),
         [this] { mniImportFilesCSVFileClick(); }},
        {"mniImportCsvData", UIN("mainu.mniimportcsvdata", "Data from CSV"), [this] { mniImportCsvDataClick(); }},
        // A text list of paths.
        {"mniLoadList", UIN("mainu.mniloadlist", "Load List..."), [this] { ListLoadClick(); }},
    });
}

void TMorvMain::mniImportCsvDataClick() {
    TfrmCSVImportData dialog(this);
    // Without a current list the dialog still opens, only with no items handed over here.
    if (CurrentItems) dialog.Items = CurrentItems->Items();
    // TBItem6Click follows only an OK; any other result ends the command here.
    if (Prompts().ShowModal(dialog) == mrOK) TBItem6Click();
}

}  // namespace morv
