// The main window's import menu: CSV data for the items.
#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "BatchList.h"
#include "CSVImportDataU.h"
#include "MainU.h"
#include "PromptService.h"
#include "QtText.h"

namespace morv {

void TMorvMain::BuildImportMenu() {
    PopupImport = new QMenu(this);
    PopupImport->setObjectName(QStringLiteral("PopupImport"));
    mniImportCsvData = PopupImport->addAction(UIQ("mainu.mniimportcsvdata", "Data from CSV"));
    mniImportCsvData->setObjectName(QStringLiteral("mniImportCsvData"));
    connect(mniImportCsvData, &QAction::triggered, this, [this] { Guarded([this] { mniImportCsvDataClick(); }); });
    // A text list of paths.
    mniLoadList = PopupImport->addAction(UIQ("mainu.mniloadlist", "Load List..."));
    mniLoadList->setObjectName(QStringLiteral("mniLoadList"));
    connect(mniLoadList, &QAction::triggered, this, [this] { Guarded([this] { ListLoadClick(); }); });
}

void TMorvMain::mniImportCsvDataClick() {
    TfrmCSVImportData dialog(this);
    if (CurrentItems) dialog.Items = CurrentItems->Items();
    if (Prompts().ShowModal(dialog) == mrOK) TBItem6Click();
}

}  // namespace morv
