#pragma once
// Shown when items already carry errors before any file is touched: the user stops the
// batch or lets it go on without the failing items. It has no close box; Escape stops.
#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace morv {

struct TErrorRow;

class TProgressError : public QDialog {
public:
    // Stop enables `window` again (the one a real batch disables).
    explicit TProgressError(QWidget* owner, QWidget* window = nullptr);

    QLabel* lblMessage = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QLabel* StatusBarTotal = nullptr;   // panel 0, "Total files: "
    QLabel* StatusBarErrors = nullptr;  // panel 1, "Errors:"
    QPushButton* btnStop = nullptr;
    QPushButton* btnSkip = nullptr;
    bool SkipErrors = false;

    // The rows and the two status panels (their texts directly followed by the numbers).
    void Fill(const std::vector<TErrorRow>& rows, int itemCount, int errorCount);
    void btnStopClick();
    void btnSkipClick();

protected:
    void showEvent(QShowEvent* event) override;  // FormShow
    void reject() override;                      // Escape: Stop

private:
    QPointer<QWidget> window_;
};

}  // namespace morv
