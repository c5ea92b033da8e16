// How paths become items of the main window: the add commands, drops, text lists, the
// command line and the hand-over from the file manager all end in TMorvMain::AddItems.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QElapsedTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "AddDirU.h"
#include "AddFolderChoiceU.h"
#include "BatchList.h"
#include "ContextMenu.h"
#include "GuiHelper.h"
#include "HandOverReceiver.h"
#include "ItemsViewHelper.h"
#include "ItemsListHelper.h"
#include "ItemsThumbnailGridHelper.h"
#include "MainU.h"
#include "MetadataPrefetch.h"
#include "PlatformUtils.h"
#include "ProgressAddU.h"
#include "PromptService.h"
#include "QtText.h"
#include "RenInfo.h"
#include "StuffPaths.h"
#include "StuffScan.h"
#include "TextEncoding.h"
#include "Utf8.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// Both limits are exceeded strictly: 1000 paths are added without a progress window and 1001 with
// one. AnalyzeItems compares last - first, so its window appears from 502 items on.
constexpr int kProgressFrom = 1000;
constexpr int kAnalyzeProgressFrom = 500;
constexpr int kProgressStep = 50;
// Items whose file data and metadata are read between two looks at the progress window:
// first kAnalyzeChunk, twice as many after a chunk read in under kAnalyzeChunkMs.
constexpr int kAnalyzeChunk = 256;
// Upper bound for the doubling in AnalyzeItems: 256, 512, 1024, 2048, 4096. A larger chunk would
// also lengthen the wait before a cancel is noticed.
constexpr int kAnalyzeChunkMax = 4096;
constexpr qint64 kAnalyzeChunkMs = 30;

// The message loop runs at most every 30 ms while a progress window shows, so painting it
// does not cost more than the work it reports on.
class TProgressPace {
public:
    bool Due() {
        // The first call is always due, since the timer has not been started. Later calls restart
        // the timer only when they return true, so the 30 ms count from the last accepted call and
        // not from the last question.
        if (timer_.isValid() && timer_.elapsed() < 30) return false;
        timer_.start();
        return true;
    }

private:
    QElapsedTimer timer_;
};

// The add-items progress window (made when there is none), with its text and maximum.
TProgressAdd* ShowProgressAdd(TMorvMain& main, const std::string& text, int maximum) {
    // The window is given the address of CancelAdding, the flag that the loops in AddItems and
    // AnalyzeItems poll. An existing window is reused, so the range and text are set again on each
    // call.
    if (!TProgressAdd::Form()) TProgressAdd::Form() = new TProgressAdd(&main, &main.CancelAdding);
    TProgressAdd* p = TProgressAdd::Form();
    p->ProgressBar1->setRange(0, maximum);
    p->lblAddingFiles->setText(ToQ(text));
    p->show();
    return p;
}

// Absolute, with "." and ".." parts and doubled separators resolved by text.
bool IsPlainAbsolute(const std::string& p) {
    // A quick test that spares AbsolutePath the splitting for paths already in final form. "/"
    // passes, while "/a/", "/a//b", "/a/./b" and "/a/.." do not. The endings are tested apart
    // because "/./" and "/../" only find parts with a slash after them.
    if (p.empty() || p[0] != '/') return false;
    if (p.size() > 1 && p.back() == '/') return false;
    return p.find("//") == std::string::npos && p.find("/./") == std::string::npos &&
           p.find("/../") == std::string::npos && !(p.size() >= 2 && p.compare(p.size() - 2, 2, "/.") == 0) &&
           !(p.size() >= 3 && p.compare(p.size() - 3, 3, "/..") == 0);
}

std::string AbsolutePath(const std::string& path) {
    if (IsPlainAbsolute(path)) return path;
    std::string p = path;
    // A relative path is taken from the current working folder; an empty one becomes that folder
    // itself.
    if (p.empty() || p[0] != '/') p = IncludeTrailingPathDelimiter(QDir::currentPath().toStdString()) + p;
    std::vector<std::string> parts;
    size_t start = 1;
    // Splits at the slashes, starting behind the leading one. "/a/./b/../c" puts a and b on the
    // stack, ".." takes b off again, and c gives "/a/c". Links are not looked up, so ".." after a
    // link removes the link's name rather than going to its target's parent.
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        if (slash == std::string::npos) slash = p.size();
        std::string part = p.substr(start, slash - start);
        if (part == "..") {
            // At the root there is nothing to take off, so "/../x" becomes "/x".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

void SortCaseInsensitive(std::vector<std::string>& list) {
    // The sort is stable, so names that differ only in case keep the order they came in.
    std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return Utf8LowerCase(a) < Utf8LowerCase(b);
    });
}

void SortNatural(std::vector<std::string>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; });
}

void ShowMessage(QWidget* owner, const std::string& text, TMsgDlgType type) {
    Prompts().MessageBox(owner, AppTitle(), text, type, mbOK);
}

std::string ProblemsText(const std::vector<std::string>& problems) {
    std::string text;
    // At most 20 problems are listed to keep the message box a usable size; a 21st or later one
    // shows up only as "...".
    for (size_t i = 0; i < problems.size() && i < 20; ++i) text += (i ? "\n" : "") + problems[i];
    if (problems.size() > 20) text += "\n...";
    return text;
}

}  // namespace

void TMorvMain::InstallWindowProcHook() {
    handOver_ = new THandOverReceiver(this);
    // Paths are refused while a batch or an add is running or a modal dialog is open. The progress
    // code runs the message loop inside AddItems, so without the AddingItems test a hand-over
    // could start a second add within the first.
    handOver_->CanHandle = [this] { return !BatchRunning && !AddingItems && !QApplication::activeModalWidget(); };
    handOver_->OnPaths = [this](const std::vector<std::string>& pieces) { HandOverReceived(pieces); };
    std::string error;
    const std::string path = HandOverSocketPath(error);
    // Without a socket the window works on and only the hand-over is lost, so the reason goes to
    // stderr and is not raised. An empty path means that error holds the reason; otherwise the
    // receiver has it.
    if (path.empty() || !handOver_->Listen(path))
        std::fprintf(stderr, "Morvane: %s\n", (path.empty() ? error : handOver_->Error()).c_str());
}

void TMorvMain::HandOverReceived(const std::vector<std::string>& pieces) {
    std::vector<std::string> files, folders;
    int notAbsolute = 0;
    for (const std::string& piece : pieces) {
        // The sender makes every path absolute; anything else is a piece of a cut name and
        // would name an unrelated file in our working folder.
        if (piece.empty() || piece[0] != '/') {
            ++notAbsolute;
            continue;
        }
        const std::string path = AbsolutePath(piece);
        // Paths that are neither an existing file nor an existing folder are dropped without a
        // message. If nothing remains, the window is not brought to the front either.
        if (TPlatformUtils::FileExists(path)) files.push_back(path);
        else if (TPlatformUtils::DirectoryExists(path)) folders.push_back(path);
    }
    if (notAbsolute > 0)
        std::fprintf(stderr, "Morvane: %d of the handed-over paths were not absolute and were dropped.\n", notAbsolute);
    if (files.empty() && folders.empty()) return;
    SortCaseInsensitive(files);
    SortCaseInsensitive(folders);
    // The window comes to the front.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    AddFilesAndFolders(files, folders);
}

void TMorvMain::SetItemMode(bool files) {
    if (files == FileMode && CurrentItems && CurrentItems == (files ? FileItems.get() : FolderItems.get())) {
        // Already there: the views are kept.
    } else if (FileMode && !files && BatchMode == TBatchMode::bmCopy && isVisible()) {
        // Only the change from files to folders can be refused, in copy mode with the window
        // visible. FileMode and CurrentItems stay untouched then, so a caller can tell a refusal
        // by FileMode still being true after SetItemMode(false).
        ShowMessage(this, lang::msg_info_batchmodenotsupportedforfolders(), TMsgDlgType::mtInformation);
        UpdateModeButtons();  // a refused switch leaves the file list pressed
        return;
    }
    FileMode = files;
    CurrentItems = files ? FileItems.get() : FolderItems.get();
    UpdateModeButtons();
    if (listHelper_) {
        listHelper_->SetColumns(files ? &Config().ColumnsFiles : &Config().ColumnsFolders);
        listHelper_->SetItems(CurrentItems);
    }
    if (thumbHelper_) thumbHelper_->SetItems(CurrentItems);
    UpdateItemCount();
}

void TMorvMain::UpdateModeButtons() {
    for (QToolButton* b : {btnFileMode, btnFolderMode}) {
        if (!b) continue;
        // True for the file button when FileMode is true and for the folder button when it is
        // false, so exactly one of the two is pressed and bold.
        const bool active = (b == btnFileMode) == FileMode;
        b->setChecked(active);
        QFont f = b->font();
        f.setBold(active);
        b->setFont(f);
    }
}

void TMorvMain::btnFileModeClick() { SetItemMode(true); }

void TMorvMain::btnFolderModeClick() { SetItemMode(false); }

void TMorvMain::AddFilesAndFolders(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
    // Files are added before the folder dialog opens, so cancelling that dialog keeps them.
    // Showing files is never refused by SetItemMode, which is why only the folder branch below
    // checks the mode afterwards.
    if (!files.empty()) {
        SetItemMode(true);
        AddItems(files, 0);
    }
    if (folders.empty()) return;
    TfrmAddFolderChoice dialog(this);
    if (Prompts().ShowModal(dialog) != mrOK) return;
    if (dialog.rbAddFiles->isChecked()) {
        SetItemMode(true);
        AddFolderContents(folders, dialog.chkIncludeSubfolders->isChecked(), dialog.edtMask->text().toStdString(),
                          dialog.edtRegEx->text().toStdString(), dialog.chkNotMatching->isChecked());
    } else {
        SetItemMode(false);
        if (FileMode) return;  // the switch was refused: nothing is added
        AddFoldersAsItems(folders, dialog.chkAddRootFolders->isChecked(), dialog.chkAddSubfolders->isChecked());
    }
}

bool TMorvMain::AddItems(const std::vector<std::string>& paths, unsigned flags) {
    const bool silent = (flags & aiSilent) != 0;
    // The destructor clears AddingItems on every way out, including the early return at the item
    // limit and an exception. A flag left set would make CanHandle refuse all later hand-overs.
    struct TAddingGuard {
        bool& flag;
        explicit TAddingGuard(bool& f) : flag(f) { flag = true; }
        ~TAddingGuard() { flag = false; }
    } guard(AddingItems);
    if (ResultFrame) ResultFrame->setVisible(false);
    if (pnlHelpGettingStarted) pnlHelpGettingStarted->setVisible(false);
    CancelAdding = false;
    int duplicates = 0;
    LastAddProblems.clear();
    const bool files = CurrentItems == FileItems.get();
    const int32_t limit = Config().GetItemLimit();
    // Checked for the whole request before anything is added, so an oversized request adds
    // nothing. Duplicates and shortcut files count too: with a limit of 100 and 95 items, 6 paths
    // are refused even if one is already listed. The 64-bit sum cannot wrap as a 32-bit one could.
    if (static_cast<int64_t>(CurrentItems->Count()) + static_cast<int64_t>(paths.size()) > limit) {
        if (!silent)
            ShowMessage(this, FormatCounts(lang::msg_error_cannotaddsomanyfiles(), {limit}),
                        TMsgDlgType::mtError);
        return false;
    }
    TProgressAdd* progress = nullptr;
    if (paths.size() > static_cast<size_t>(kProgressFrom)) {
        progress = ShowProgressAdd(*this, lang::txtaddingfiles(), static_cast<int>(paths.size()));
        QApplication::processEvents();
    }
    TProgressPace pace;
    // Items from this index on belong to this call; both the rollback after a cancel and the
    // reading of file data start here.
    const int32_t firstNew = CurrentItems->Count();
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& raw = paths[i];
        if (!raw.empty() && !IsShortcutFile(raw)) {
            std::string path = AbsolutePath(raw);
            try {
                auto item = std::make_unique<TRenInfo>(std::move(path), files);
                try {
                    // The list takes the item over only when Add returns. If Add throws, release
                    // is not reached and the unique_ptr deletes the item.
                    CurrentItems->Add(item.get());
                    item.release();
                } catch (const EAlreadyInListException& e) {
                    ++duplicates;
                    // A path that is already listed is not added twice, but the item in the list
                    // gets its file data read again, so adding a file anew refreshes it.
                    if (e.Item) e.Item->ReadFileInfo();
                }
            } catch (const EInvalidFileName& e) {
                LastAddProblems.push_back(e.what());
            }
        }
        if (CancelAdding) break;
        // The step test comes first, so the clock is asked only at every 50th path. A click on
        // cancel arrives through processEvents and is seen at the next check of CancelAdding.
        if (progress && i % kProgressStep == 0 && pace.Due()) {
            progress->ProgressBar1->setValue(static_cast<int>(i));
            QApplication::processEvents();
        }
    }
    if (progress) {
        progress->close();
        QApplication::processEvents();
    }
    if (CancelAdding) {
        // Takes back just the items of this call, last one first, so the indexes still to be
        // visited do not shift. With 10 items before and 3 added, 12, 11 and 10 are deleted.
        for (int32_t i = CurrentItems->Count() - 1; i >= firstNew; --i) CurrentItems->Delete(CurrentItems->GetItem(i));
    } else {
        // AnalyzeItems resets CancelAdding, so it must not run after a cancelled add, or the
        // result below would be true. A cancel during the analysis keeps the added items, yet this
        // function still returns false.
        AnalyzeItems(firstNew, CurrentItems->Count() - 1);
    }
    ItemsChanged();
    if (!silent) {
        if (duplicates > 0)
            ShowMessage(this, FormatCounts(lang::msg_info_itemsalreadyinlist(), {duplicates}),
                        TMsgDlgType::mtInformation);
        if (!LastAddProblems.empty()) ShowMessage(this, ProblemsText(LastAddProblems), TMsgDlgType::mtWarning);
    }
    return !CancelAdding;
}

void TMorvMain::AnalyzeItems() {
    // An empty list gives a last index of -1, which the range check in the other overload turns
    // away.
    if (CurrentItems) AnalyzeItems(0, CurrentItems->Count() - 1);
}

void TMorvMain::AnalyzeItems(int first, int last) {
    CancelAdding = false;
    if (!CurrentItems || first < 0 || last >= CurrentItems->Count() || CurrentItems->Count() == 0 || last < first)
        return;
    TProgressAdd* progress = nullptr;
    if (last - first > kAnalyzeProgressFrom)
        progress = ShowProgressAdd(*this, lang::txtanalyzingfiles(), last - first + 1);
    TProgressPace pace;
    // A chunk at a time on the worker pool; the progress window and a cancel are seen
    // between chunks, on this thread only. Chunks read fast grow, so handing each to the
    // workers costs little beside its reads.
    int chunk = kAnalyzeChunk;
    QElapsedTimer chunkTime;
    for (int from = first; from <= last;) {
        // Both ends are inclusive here, hence the + 1 in the call below. For items 0 to 999 with
        // fast reads the chunks are 0 to 255, 256 to 767 and 768 to 999.
        const int to = last - from < chunk ? last : from + chunk - 1;
        chunkTime.start();
        ReadItemsFileInfo(CurrentItems->Items(), static_cast<size_t>(from), static_cast<size_t>(to) + 1);
        if (chunkTime.elapsed() < kAnalyzeChunkMs && chunk < kAnalyzeChunkMax) chunk *= 2;
        from = to + 1;
        if (progress && pace.Due()) {
            progress->ProgressBar1->setValue(to - first + 1);
            QApplication::processEvents();
        }
        if (CancelAdding) break;
    }
    if (progress) {
        progress->close();
        QApplication::processEvents();
    }
}

void TMorvMain::AddFoldersAsItems(const std::vector<std::string>& folders, bool addRoots, bool addSubfolders) {
    std::vector<std::string> paths;
    TScanProblems problems;
    for (const std::string& folder : folders) {
        if (addSubfolders) {
            std::vector<std::string> subs;
            ListSubFolders(folder, subs, true, &problems);
            // Sorting brings equal paths together, which std::unique needs. This is done per
            // chosen folder, so the folders keep their given order, and each root follows its own
            // subfolders.
            std::sort(subs.begin(), subs.end());
            subs.erase(std::unique(subs.begin(), subs.end()), subs.end());
            paths.insert(paths.end(), subs.begin(), subs.end());
        }
        if (addRoots) paths.push_back(folder);
    }
    if (!paths.empty()) AddItems(paths, 0);
    if (!problems.empty()) ShowMessage(this, ProblemsText(problems), TMsgDlgType::mtWarning);
}

void TMorvMain::AddFolderContents(const std::vector<std::string>& folders, bool subfolders, const std::string& masks,
                                  const std::string& regex, bool notMatching) {
    std::string text = masks.empty() ? std::string("*.*") : masks;
    // The closing ";" lets the loop treat the last mask like the others: "*.jpg;*.png" becomes
    // "*.jpg;*.png;" and yields two masks. An empty text stands for "*.*", so back() always has a
    // character to read.
    if (text.back() != ';') text += ';';
    std::vector<std::string> maskList;
    size_t start = 0;
    for (size_t at = text.find(';'); at != std::string::npos; start = at + 1, at = text.find(';', start))
        maskList.push_back(text.substr(start, at - start));
    std::vector<std::string> found;
    TScanProblems problems;
    for (const std::string& folder : folders) FindFilesInFolder(folder, subfolders, found, maskList, regex, notMatching, &problems);
    if (!found.empty()) AddItems(found, 0);
    if (!problems.empty()) ShowMessage(this, ProblemsText(problems), TMsgDlgType::mtWarning);
}

void TMorvMain::RemoveItemsByPath(const std::vector<std::string>& paths) {
    if (!CurrentItems || CurrentItems->Count() == 0 || paths.empty()) return;
    const std::unordered_set<std::string> set(paths.begin(), paths.end());
    bool removed = false;
    // Runs backwards because deleting an item moves those behind it. Paths must equal Filename
    // byte for byte; they are not passed through AbsolutePath here.
    for (int32_t i = CurrentItems->Count() - 1; i >= 0; --i) {
        TRenInfo* item = CurrentItems->GetItem(i);
        if (set.count(item->Filename)) {
            CurrentItems->Delete(item);
            removed = true;
        }
    }
    if (!removed) return;
    ClearItemCountCache();
    ItemsChanged();
}

void TMorvMain::ClearItemList() {
    if (currentView_) currentView_->ClearItems();
    ItemsChanged();
}

void TMorvMain::FormDropFiles(const std::vector<std::string>& names) {
    std::vector<std::string> files, folders, refused;
    for (const std::string& name : names) {
        // Names that are not UTF-8 are sorted out before the existence tests and reported in one
        // message; the remaining names are still added.
        if (!PathIsValidUtf8(name)) {
            refused.push_back(PathForDisplay(name));
            continue;
        }
        if (TPlatformUtils::FileExists(name)) files.push_back(name);
        else if (TPlatformUtils::DirectoryExists(name)) folders.push_back(name);
    }
    if (!refused.empty()) ShowMessage(this, "These names are not valid UTF-8 and were not added:\n" + ProblemsText(refused), TMsgDlgType::mtWarning);
    // With the option off, files and folders each keep the order of the drop.
    if (Config().MainDragDropSort) {
        SortNatural(files);
        SortNatural(folders);
    }
    AddFilesAndFolders(files, folders);
}

void TMorvMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMorvMain::dropEvent(QDropEvent* event) {
    // The raw uri-list, percent-decoded to bytes, so a name that is not UTF-8 stays as it is.
    const QByteArray list = event->mimeData()->data(QStringLiteral("text/uri-list"));
    std::vector<std::string> names;
    for (const std::string& line :
         SplitTextLines(std::string_view(list.constData(), static_cast<size_t>(list.size())), TLineBreaks::lbLf)) {
        std::string_view l = TrimChars(line, " \t\n\v\f\r");  // ASCII white space, CR included
        if (!l.starts_with("file://")) continue;
        l.remove_prefix(7);
        const size_t slash = l.find('/');
        if (slash == std::string_view::npos) continue;
        const std::string_view path = l.substr(slash);
        const QByteArray decoded =
            QByteArray::fromPercentEncoding(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
        names.emplace_back(decoded.constData(), static_cast<size_t>(decoded.size()));
    }
    event->acceptProposedAction();
    if (!names.empty()) FormDropFiles(names);
}

void TMorvMain::mniAddFilesClick() {
    // The command follows the shown list: in folder mode it picks folders and adds them as items
    // themselves, without their contents.
    if (FileMode) {
        TFileDialogRequest r;
        r.Title = lang::txtaddfiles();
        r.Filter = lang::txtallfiles() + " (*)|*";  // "*.*" would hide names without a dot
        r.MultiSelect = true;
        std::vector<std::string> files = Prompts().OpenFiles(this, r);
        if (files.empty()) return;
        SortNatural(files);
        AddItems(files, 0);
        return;
    }
    TAddDir dialog(this);
    dialog.chkIncludeSubFolders->hide();
    dialog.SetMaskVisible(false);
    dialog.SetRegexVisible(false);
    dialog.SetMultiSelect(true);
    if (Prompts().ShowModal(dialog) != mrOK) return;
    std::vector<std::string> folders;
    dialog.GetSelectedFolders(folders);
    if (folders.empty()) {
        ShowMessage(this, lang::msg_error_invalidfolder(), TMsgDlgType::mtError);
        return;
    }
    AddItems(folders, 0);
}

void TMorvMain::mniAddFoldersClick() {
    TAddDir dialog(this);
    dialog.SetMultiSelect(true);
    if (!FileMode) {
        dialog.btnNewFolder->hide();
        dialog.SetRegexVisible(false);
        dialog.SetMaskVisible(false);
    }
    if (Prompts().ShowModal(dialog) != mrOK) return;
    std::vector<std::string> folders;
    dialog.GetSelectedFolders(folders);
    if (folders.empty()) return;
    const bool subfolders = dialog.chkIncludeSubFolders->isChecked();
    // In folder mode the subfolder box chooses between two things: ticked adds only the
    // subfolders, unticked only the chosen folders. In file mode the folders are searched for
    // files instead.
    if (!FileMode)
        AddFoldersAsItems(folders, !subfolders, subfolders);
    else
        AddFolderContents(folders, subfolders, dialog.edtMask->text().toStdString(),
                          dialog.edtRegExMatch->text().toStdString(), dialog.chkNotMatching->isChecked());
}

void TMorvMain::ListLoadClick() {
    TFileDialogRequest r;
    r.Title = lang::txtloadlist();
    r.Filter = lang::txttextlist() + " (*.txt)|*.txt|All (*.*)|*.*";
    const std::vector<std::string> chosen = Prompts().OpenFiles(this, r);
    if (chosen.empty()) return;
    std::ifstream f(chosen.front(), std::ios::binary);
    if (!f) {
        ShowMessage(this, "Could not open \"" + PathForDisplay(chosen.front()) + "\".", TMsgDlgType::mtError);
        return;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    // The bytes 0xFF and 0xFE never occur in UTF-8, but UTF-16 byte order marks begin with them,
    // so such a list is refused before its text is split into paths.
    if (text.size() >= 2 && (static_cast<unsigned char>(text[0]) == 0xFF || static_cast<unsigned char>(text[0]) == 0xFE)) {
        ShowMessage(this, "The list is not UTF-8 text: " + PathForDisplay(chosen.front()), TMsgDlgType::mtError);
        return;
    }
    // The lines go into whichever list is shown. Blank lines are skipped by AddItems, and relative
    // paths are resolved against the working folder, not the folder of the list file.
    AddItems(SplitTextLines(SkipUtf8ByteOrderMark(text), TLineBreaks::lbAny), 0);
}

}  // namespace morv
