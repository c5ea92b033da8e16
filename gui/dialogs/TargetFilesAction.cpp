/*
 * Moves, renames or trashes a list of files, or only works out the names and folders they would
 * get. Execute first puts the items back to their present names and folders, then hands a move or
 * rename to RunBatch, which sets up a batch runner, and the trash to RecycleStep, which goes
 * through the files itself. A real move or rename runs the same runner twice, first as a test
 * whose errors have to be confirmed. Done and Failed start at zero in each Execute and feed the
 * closing message.
 */
#include "TargetFilesAction.h"

#include "BatchList.h"
#include "BatchMethod_NewName.h"
#include "BatchMethod_OutputFolder.h"
#include "BatchRunner.h"
#include "ItemStatus.h"
#include "NameCollisionRule.h"
#include "PlatformUtils.h"
#include "RenInfo.h"
#include "Utf8.h"
#include "lang.h"

namespace morv {

// The comparison is exact, so "Prefix" with a capital or an empty text also ends as Surfix.
TTargetRenameOption RenameOptionFromText(const std::string& text) {
    if (text == "prefix") return TTargetRenameOption::Prefix;
    if (text == "newname") return TTargetRenameOption::NewName;
    return TTargetRenameOption::Surfix;
}

std::string RenameOptionText(TTargetRenameOption option) {
    switch (option) {
        case TTargetRenameOption::Prefix: return "prefix";
        case TTargetRenameOption::NewName: return "newname";
        case TTargetRenameOption::Surfix: break;
    }
    return "surfix";
}

// The text goes in as typed, so tags in it become part of the mask. With "_old", Prefix gives
// "_old<Name>", Surfix gives "<Name>_old" and NewName gives just "_old".
std::string TargetRenamePattern(TTargetRenameOption option, const std::string& text) {
    switch (option) {
        case TTargetRenameOption::Prefix: return text + "<Name>";
        case TTargetRenameOption::NewName: return text;
        case TTargetRenameOption::Surfix: break;
    }
    return "<Name>" + text;
}

std::string FileActionResultText(int32_t done, int32_t failed, const std::string& word) {
    // The placeholders in order: %d, %s, %d, %s.
    const std::string lower = Utf8LowerCase(word);
    // The values are used strictly in this order; the letter after the % is not matched to the
    // kind of value, so a translation has to keep the order.
    const std::string values[4] = {std::to_string(done), lower, std::to_string(failed), lower};
    std::string text = lang::msg_info_fileactionresult();
    size_t from = 0;
    for (const std::string& value : values) {
        size_t at = text.find('%', from);
        // A % that is not followed by d or s is ordinary text and is stepped over.
        while (at != std::string::npos && (at + 1 >= text.size() || (text[at + 1] != 'd' && text[at + 1] != 's')))
            at = text.find('%', at + 1);
        // A text with fewer placeholders simply leaves the remaining values out.
        if (at == std::string::npos) break;
        text.replace(at, 2, value);
        // The search goes on behind the inserted value, so a % inside the word is not taken for a
        // placeholder.
        from = at + value.size();
    }
    return text;
}

TTargetFilesAction::TTargetFilesAction() = default;
TTargetFilesAction::~TTargetFilesAction() = default;

// A caption for the folder column, not a path that could be opened.
std::string TTargetFilesAction::RecycleBinFolder() { return "<< " + lang::txtrecyclebin() + " >>"; }

// For the trash the item's own name is enough, as its new folder is only a caption. Otherwise the
// part after the last slash counts: "/a/b/c_old.txt" shows as "c_old.txt".
std::string TTargetFilesAction::NewFileNameText(const TRenInfo& item) const {
    if (ActionType == taRecycleBin) return item.NewName;
    const std::string full = item.GetNewFilename();
    const size_t slash = full.rfind('/');
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

bool TTargetFilesAction::CanExecute() const {
    switch (ActionType) {
        case taMoveToFolder: return !OutputFolder.empty();
        case taRecycleBin: return true;
        case taRename: return RenameChosen && !RenameText.empty();
        default: return false;
    }
}

bool TTargetFilesAction::Execute(bool test) {
    Done = Failed = 0;
    if (!TargetItems) return false;
    // Every item is reset, unchecked ones too, so that nothing from an earlier preview, such as
    // the trash caption as folder, is carried into this one. Only files get their extension added
    // to the name.
    for (int32_t i = 0; i < TargetItems->Count(); ++i) {
        TRenInfo& item = *TargetItems->GetItem(i);
        item.NewName.assign(item.Name()).append(item.isFile ? item.Extension() : std::string_view());
        item.SetNewPath(item.Path());
    }
    switch (ActionType) {
        case taMoveToFolder:
        case taRename: return RunBatch(test);
        case taRecycleBin: return RecycleStep(test);
        default: return false;
    }
}

bool TTargetFilesAction::RunBatch(bool test) {
    // With incomplete settings the preview shows the present names, because Execute has already
    // reset the items.
    if (!CanExecute()) return false;
    std::unique_ptr<TBatchRunner> runner = MakeRunner ? MakeRunner() : std::make_unique<TBatchRunner>();
    // The runner is given plain pointers to these three objects, so they have to stay alive
    // through both runs.
    TBatchMethodNewName newName;
    TBatchMethodOutputFolder outputFolder;
    TNameCollisionRuleFail rule;
    runner->UpdateMainWindow = false;
    runner->ItemsAreFiles = true;
    runner->Items = TargetItems;
    runner->CollisionRule = &rule;
    runner->OutputFolderMethod = &outputFolder;
    if (ActionType == taMoveToFolder) {
        runner->BatchMode = TBatchMode::bmMove;
        outputFolder.OutputFolder = OutputFolder;
    } else {
        runner->BatchMode = TBatchMode::bmRename;
        newName.ApplyTo = TApplyTo::name;
        newName.Mask = TargetRenamePattern(RenameOption, RenameText);
        runner->Methods.push_back(&newName);
    }
    // The test run comes first in either case: it is the whole preview, and before a real run it
    // supplies the error count for the question below.
    runner->Run(true);
    if (test) return false;
    if (runner->ErrorCount > 0) {
        const std::string question = ActionType == taMoveToFolder ? lang::msg_confirm_filescannotbemoved()
                                                                  : lang::msg_confirm_filescannotberenamed();
        // Without a Confirm callback, errors in the test stop the action just as a refusal does.
        if (!Confirm || !Confirm(question)) return false;
    }
    runner->Run(false);
    Failed = runner->ErrorCount;
    // What did not fail counts as done: 5 checked items with 1 error give 4.
    Done = TargetItems->CheckedCount() - Failed;
    if (Inform)
        Inform(FileActionResultText(Done, Failed,
                                    ActionType == taMoveToFolder ? lang::txtmoved() : lang::txtrenamed()));
    // True means that the action was run, even if some or all items failed.
    return true;
}

bool TTargetFilesAction::RecycleStep(bool test) {
    const std::string folder = RecycleBinFolder();
    // The caption goes to all items, checked or not; the loop below then trashes the checked ones
    // only, and unchecked items count neither as done nor as failed.
    for (int32_t i = 0; i < TargetItems->Count(); ++i) TargetItems->GetItem(i)->SetNewPath(folder);
    if (test) return false;
    std::string reasons;
    for (int32_t i = 0; i < TargetItems->Count(); ++i) {
        TRenInfo& item = *TargetItems->GetItem(i);
        if (!item.Checked) continue;
        try {
            TPlatformUtils::MoveToRecycleBin(item.Filename);
            ++Done;
        } catch (const std::exception& e) {
            // The next file is still tried.
            ++Failed;
            // The failure is kept on the item as well as in the list of reasons for the closing
            // message.
            item.SetErrorCode(stUnknownError);
            item.SetErrorMessage(e.what());
            reasons += "\n" + PathForDisplay(item.Filename) + ": " + e.what();
        }
    }
    if (Inform) {
        std::string text = FileActionResultText(Done, Failed, lang::txtmoved());
        if (!reasons.empty()) text += "\n" + reasons;
        Inform(text);
    }
    return true;
}

}  // namespace morv
