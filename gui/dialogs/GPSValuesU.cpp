/*
 * Shows each distinct place name in a two-column table, original beside replacement, and applies
 * the edited rows to the items on OK. Execute sets Items before the window opens, because FormShow
 * fills the table from them; btnOKClick reads the table back and leaves the comparing and
 * replacing to the GPS map functions. Cancel leaves the items' names as they are.
 */
#include "GPSValuesU.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "GPSValuesMap.h"
#include "GuiHelper.h"
#include "PromptService.h"
#include "QtText.h"
#include "lang.h"

namespace morv {

TGPSValuesForm::TGPSValuesForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("GPSValuesForm"));
    setWindowTitle(UIQ("gpsvaluesu.caption", "GPS Values"));
    setMinimumSize(313, 250);
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    lblMessage = new QLabel(UIQ("gpsvaluesu.lblmessage", "Use the list below to override GPS values."), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    layout->addWidget(lblMessage);
    ValueListEditor1 = new QTableWidget(0, 2, this);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setHorizontalHeaderLabels({ToQ(lang::txtoriginalvalue()), ToQ(lang::txtvalue())});
    ValueListEditor1->verticalHeader()->setVisible(false);
    // The value column takes the rest of the width, so no scroll bar comes.
    ValueListEditor1->setColumnWidth(0, 275);
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ValueListEditor1, 1);
    TAppGuiHelper::AddOkCancelRow(*this, *layout, "gpsvaluesu", btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    TAppGuiHelper::RestoreWindowSize(*this);
}

// Counterpart of the restore in the constructor; the size is saved however the window was closed.
TGPSValuesForm::~TGPSValuesForm() { TAppGuiHelper::SaveWindowSize(*this); }

void TGPSValuesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TGPSValuesForm::FormShow() {
    TAppGuiHelper::AdjustButtons(*this);
    TAppGuiHelper::ArrangeDialogButtons(btnOK, btnCancel);
    // Each show starts from an empty table, so edits of an earlier show are dropped; without a
    // list it stays empty.
    ValueListEditor1->setRowCount(0);
    if (!Items) return;
    const std::vector<std::string> names = CollectGpsNames(*Items);
    // The rows must exist before setItem, which ignores cells outside the table.
    ValueListEditor1->setRowCount(static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        ValueListEditor1->setItem(static_cast<int>(i), 0, new QTableWidgetItem(ToQ(names[i])));
        // The value starts as a copy of the original, so a row left untouched counts as no change
        // and is filtered out on OK.
        ValueListEditor1->setItem(static_cast<int>(i), 1, new QTableWidgetItem(ToQ(names[i])));
    }
}

void TGPSValuesForm::btnOKClick() {
    if (Items) {
        TGpsRows rows;
        for (int r = 0; r < ValueListEditor1->rowCount(); ++r) {
            const QTableWidgetItem* key = ValueListEditor1->item(r, 0);
            const QTableWidgetItem* value = ValueListEditor1->item(r, 1);
            // A missing cell reads as an empty text. An emptied value is a real override: the row
            // "Paris" with an empty value clears that name wherever it occurs.
            rows.emplace_back(key ? FromQ(key->text()) : std::string(), value ? FromQ(value->text()) : std::string());
        }
        ApplyGpsOverrides(*Items, GpsOverrideMap(rows));
    }
    done(mrOK);
}

bool TGPSValuesForm::Execute(QWidget* owner, TBatchList& items) {
    TGPSValuesForm form(owner);
    form.Items = &items;
    return Prompts().ShowModal(form) == mrOK;
}

}  // namespace morv
