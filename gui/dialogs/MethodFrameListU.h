#pragma once
// Editor frame of the List method: one new name per line in a line editor, loaded from or
// saved to a text file, or filled from the item list; it can pop out into a window.
#include <string>
#include <vector>

#include "BatchMethod_List.h"
#include "MethodHeaderFrameU.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QsciScintilla;

namespace morv {

class TBatchList;
class TFindBar;
class TRenInfo;

class TMethodFrameList : public TMethodFrameOf<TBatchMethodList> {
public:
    explicit TMethodFrameList(QWidget* parent);
    std::string GetSummary() const override { return {}; }
    void InitControls() override;
    void RefreshState() override;

    QsciScintilla* NewNames = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnPopulate = nullptr;
    QToolButton* btnWindow = nullptr;
    TFindBar* pnlFind = nullptr;
    QMenu* EditorPopup = nullptr;
    QAction* mniFind = nullptr;
    QLabel* pnlMsg = nullptr;
    bool InWindow = false;

    void SetInWindow(bool value);
    void btnLoadClick();
    void btnSaveClick();
    void btnPopulateClick();
    void btnWindowClick();
    void mniFindClick();
    void btnFindNextClick();

    // The items Populate reads (the main window's current list unless set).
    TBatchList* PopulateItems = nullptr;

    // The editor's lines (an empty last line counted), and the editor filled with lines.
    std::vector<std::string> EditorLines() const;
    void SetEditorLines(const std::vector<std::string>& lines);

    // A loaded line without its folder part (the text after the last '\', '/' or ':').
    static std::string CutFolderPart(const std::string& line);
    // The lines of a list file: UTF-8 (a byte-order mark skipped, invalid bytes U+FFFD),
    // each without its folder part; `replaced` tells whether bytes were not UTF-8.
    static std::vector<std::string> ListFileLines(const std::string& bytes, bool* replaced = nullptr);
    // The text a list file is written with: UTF-8 without byte-order mark, LF after each line.
    static std::string ListFileText(const std::vector<std::string>& lines);
    // The line Populate makes of an item for the apply-to part.
    static std::string PopulateLine(const TRenInfo& item, TApplyTo applyTo);

protected:
    void DoLoad() override;
    void DoWrite() override;
};

}  // namespace morv
