#pragma once
// The errors panel, shown after a test in which some target files already exist (status
// 105): actions on those files, the name-collision rule and a refresh.
#include <QWidget>
#include <functional>

namespace morv {

class TBatchList;
class TLinkLabel;
class TMorvMain;

// The target-file actions dialog: shows the blocking files for the action (1 move to a
// folder, 2 recycle bin, 3 rename) and carries it out; true when it ended with OK. Until
// that dialog exists it says so and changes nothing.
std::function<bool(QWidget* owner, int actionType, TBatchList& targets)>& TargetFileActions();

class TErrorsFrame : public QWidget {
public:
    TErrorsFrame(TMorvMain& main, QWidget* parent);

    QWidget* lblExistingFilesDescription = nullptr;
    QWidget* lblApplyActionToExistingTargets = nullptr;
    TLinkLabel* linkMoveToFolder = nullptr;
    TLinkLabel* linkMoveToRecycleBin = nullptr;
    TLinkLabel* linkRenameFiles = nullptr;
    TLinkLabel* linkNameCollisionRule = nullptr;
    TLinkLabel* linkRefresh = nullptr;

    void linkMoveToFolderClick() { TargetAction(1); }
    void linkMoveToRecycleBinClick() { TargetAction(2); }
    void linkRenameFilesClick() { TargetAction(3); }
    void linkNameCollisionRuleClick();
    void linkRefreshClick();

private:
    void TargetAction(int actionType);
    TMorvMain& main_;
};

}  // namespace morv
