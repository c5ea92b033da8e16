#pragma once
// The work of the target-file actions dialog without its widgets: what is done to the files
// that block a batch because they sit at its new names (a small rename or move batch of
// their own through the runner, or the trash), and the texts around it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace morv {

class TBatchList;
class TBatchRunner;
class TRenInfo;

enum TTargetAction : int { taNone = 0, taMoveToFolder = 1, taRecycleBin = 2, taRename = 3 };
enum class TTargetRenameOption { Prefix, Surfix, NewName };

// "prefix", "newname", else surfix; and back.
TTargetRenameOption RenameOptionFromText(const std::string& text);
std::string RenameOptionText(TTargetRenameOption option);
// The New Name pattern of a rename: text + "<Name>", "<Name>" + text, or the text alone.
std::string TargetRenamePattern(TTargetRenameOption option, const std::string& text);
// "%d files was successfully %s.\n%d files could not be %s." with the word in lower case.
std::string FileActionResultText(int32_t done, int32_t failed, const std::string& word);

class TTargetFilesAction {
public:
    TTargetFilesAction();
    ~TTargetFilesAction();

    int ActionType = taNone;
    TBatchList* TargetItems = nullptr;  // not owned
    std::string OutputFolder;           // action 1; may hold tags
    bool RenameChosen = true;           // a rename option is chosen
    TTargetRenameOption RenameOption = TTargetRenameOption::Surfix;
    std::string RenameText = "_old";

    // Makes the runner of the small batch (the engine's unless set): the window's runner
    // shows the progress of the real one.
    std::function<std::unique_ptr<TBatchRunner>()> MakeRunner;
    // The question before a real batch whose test left errors: true for OK.
    std::function<bool(const std::string& text)> Confirm;
    // The information at the end of a real action.
    std::function<void(const std::string& text)> Inform;

    // The action can be carried out with these settings.
    bool CanExecute() const;
    // Resets every item's new name and folder, then previews (test) or carries out the
    // action on the checked items. True when a real action was carried out.
    bool Execute(bool test);

    // After a real action: items done and items failed.
    int32_t Done = 0;
    int32_t Failed = 0;

    // "<< Recyle bin >>": the new folder the trash preview shows.
    static std::string RecycleBinFolder();
    // The New Filename column of an item.
    std::string NewFileNameText(const TRenInfo& item) const;

private:
    bool RunBatch(bool test);
    bool RecycleStep(bool test);
};

}  // namespace morv
