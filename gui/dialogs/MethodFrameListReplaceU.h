#pragma once
// Editor frame of the List Replace method: pairs of a text to replace and its replacement
// in a two-column grid, written into the method 300 ms after the last change; pairs can be
// added from a CSV file, moved, searched, and the editor can pop out into a window.
#include <string>
#include <utility>
#include <vector>

#include "BatchMethod_ListReplace.h"
#include "MethodHeaderFrameU.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QTableWidget;

namespace morv {

class TDeferTimer;
class TFindBar;
struct TCsvData;

class TMethodFrameListReplace : public TMethodFrameOf<TBatchMethodListReplace> {
public:
    using TPair = std::pair<std::string, std::string>;

    explicit TMethodFrameListReplace(QWidget* parent);
    ~TMethodFrameListReplace() override;
    std::string GetSummary() const override { return {}; }
    void InitControls() override;
    void DropMethod() override;

    QTableWidget* edtReplaceValues = nullptr;
    QCheckBox* chkRegularExpressions = nullptr;
    QCheckBox* chkCaseSensitive = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QToolButton* btnWindow = nullptr;
    QWidget* pnlMoveControls = nullptr;
    QToolButton* mniListTop = nullptr;
    QToolButton* mniListUp = nullptr;
    QToolButton* mniListDown = nullptr;
    QToolButton* mniListBottom = nullptr;
    TFindBar* pnlFind = nullptr;
    QMenu* pmReplaceValues = nullptr;
    QAction* mniRemoveRow = nullptr;
    QAction* mniClear = nullptr;
    QAction* mniAddCSV = nullptr;
    QAction* mniFind = nullptr;
    TDeferTimer* ValuesTimer = nullptr;
    bool InWindow = false;

    void SetInWindow(bool value);
    void edtReplaceValuesStringsChange();
    void ValuesTimerTimer();
    void btnAddClick();
    void mniRemoveRowClick();
    void mniClearClick();
    // 0 top, 1 up, 2 down, 3 bottom.
    void MoveRow(int where);
    void mniAddCSVClick();
    void mniFindClick();
    void btnFindNextClick();
    void btnWindowClick();

    // The grid's pairs in row order (empty cells as empty texts).
    std::vector<TPair> Pairs() const;
    // Appends pairs as the CSV import does: into the last row when it is empty, else into
    // a new one.
    void AppendPairs(const std::vector<TPair>& pairs);

    // The first two columns of every row of a CSV table (a missing second one empty).
    static std::vector<TPair> CsvPairs(const TCsvData& data);
    // The cell after (row, column) (columns 1 and 2, rows from 0) that holds the text, not
    // case-sensitive, row by row to the end; {-1, -1} when none does.
    static std::pair<int, int> FindNextCell(const std::vector<TPair>& cells, int row, int column,
                                            const std::string& text);

protected:
    void DoLoad() override;
    void DoWrite() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildValueGrid();
    void BuildChecks();
    void BuildButtons();
    void BuildMenu();
    void ConnectControls();
    void SetCell(int row, int column, const std::string& text);
    std::string Cell(int row, int column) const;
    void AddRow();
};

}  // namespace morv
