#include "ItemsViewHelper.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>

#include "BatchList.h"
#include "RenInfo.h"
#include "column.h"

namespace morv {

void TItemsViewHelper::ClearItems() {
    if (Items) Items->Clear();
    Refresh();
}

TItemsListHelper::~TItemsListHelper() {
    if (columns_) {
        columns_->ClearColumns();
        delete columns_;
    }
}

void TItemsListHelper::SetColumns(const TColumnList& columns) {
    if (columns_) columns_->ClearColumns();
    else columns_ = new TColumnList();
    for (int i = 0; i < columns.Count(); ++i) columns_->Add(TColumn::CreateCopy(columns[i]));
}

void TItemsListHelper::AttachGrid(QTableWidget* grid) { grid_ = grid; }

void TItemsListHelper::RebuildColumns() {
    if (!grid_ || !columns_) return;
    grid_->setColumnCount(columns_->Count());
    QStringList captions;
    for (int i = 0; i < columns_->Count(); ++i) {
        captions << QString::fromStdString((*columns_)[i].Caption);
        grid_->setColumnWidth(i, (*columns_)[i].Width);
    }
    grid_->setHorizontalHeaderLabels(captions);
    if (searchColumn_) {
        searchColumn_->clear();
        searchColumn_->addItems(captions);
    }
    Refresh();
}

void TItemsListHelper::Refresh() {
    if (!grid_ || !columns_) return;
    const int n = Items ? Items->Count() : 0;
    grid_->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        TRenInfo& item = *Items->GetItem(r);
        for (int c = 0; c < columns_->Count(); ++c) {
            auto* cell = new QTableWidgetItem(QString::fromStdString((*columns_)[c].GetValue(item)));
            grid_->setItem(r, c, cell);
        }
    }
}

void TItemsThumbnailGridHelper::Refresh() {
    if (!grid_) return;
    grid_->clear();
    const int n = Items ? Items->Count() : 0;
    for (int i = 0; i < n; ++i) grid_->addItem(QString::fromStdString(Items->GetItem(i)->Name));
}

}  // namespace morv
