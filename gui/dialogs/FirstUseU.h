#pragma once
// The first-use dialog: interface language, update check and usage data, shown once
// while the main window is created.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace morv {

class TLinkLabel;

class TfrmFirstUse : public QDialog {
public:
    explicit TfrmFirstUse(QWidget* owner);  // FormCreate

    QLabel* lblMessage = nullptr;
    TLinkLabel* lblHelpGettingStarted = nullptr;
    QLabel* lblLanguage = nullptr;
    QComboBox* cbLanguage = nullptr;
    QCheckBox* chkCheckForUpdates = nullptr;
    QCheckBox* chkUsageStatistics = nullptr;
    TLinkLabel* lblPrivacyPolicy = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton* btnOK = nullptr;

    void FormShow();
    void lblHelpGettingStartedClick();
    void lblPrivacyPolicyClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The language list and the two check boxes from the settings.
    void LoadSettings();
};

}  // namespace morv
