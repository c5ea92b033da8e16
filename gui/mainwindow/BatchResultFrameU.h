#pragma once
// The result panel of the last real batch: how many items were processed and failed,
// links that add the batch's items back to the list by outcome, the errors and the undo
// window.
#include <QWidget>
#include <functional>

#include "BatchRoad.h"

class QLabel;
class QToolButton;

namespace morv {

class TLinkLabel;
class TMorvMain;

// The undo window (opened modally, freed afterwards). Until it exists the link says so.
std::function<void(QWidget* owner)>& UndoWindow();

class TBatchResultFrame : public QWidget {
public:
    // Copies the four lists and writes the counts.
    TBatchResultFrame(TMorvMain& main, QWidget* parent, const TBatchResultLists& lists);

    QLabel* lblLastResult = nullptr;
    QLabel* lblTotalFiles = nullptr;
    QLabel* lblTotalNumber = nullptr;
    QLabel* lblErrorsFound = nullptr;
    QLabel* lblNumberErrors = nullptr;
    TLinkLabel* linkAddAll = nullptr;
    TLinkLabel* btnUndoBatch = nullptr;
    TLinkLabel* linkAddSuccessfulItems = nullptr;
    TLinkLabel* linkAddErrors = nullptr;
    TLinkLabel* btnShowErrors = nullptr;
    TLinkLabel* linkAddUnchangedItems = nullptr;
    QToolButton* btnClose = nullptr;

    const TBatchResultLists& Lists() const { return lists_; }

    void linkAddAllClick();
    void linkAddSuccessfulItemsClick();
    void linkAddErrorsClick();
    void linkAddUnchangedItemsClick();
    void btnShowErrorsClick();
    void btnUndoBatchClick();
    void btnCloseClick();

private:
    TMorvMain& main_;
    TBatchResultLists lists_;
};

}  // namespace morv
