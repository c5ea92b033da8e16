#pragma once
// The "About" window: program name and version, the maker's notice and two links.
#include <QDialog>

class QLabel;
class QPushButton;
class QFrame;

namespace morv {

class TLinkLabel;

class TAbout : public QDialog {
public:
    explicit TAbout(QWidget* owner);  // FormCreate
    ~TAbout() override;               // FormDestroy

    QLabel* lblProgramName = nullptr;
    QLabel* lblNotice = nullptr;
    TLinkLabel* lblWebsiteLink = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* lblForumText = nullptr;
    TLinkLabel* lblForumLink = nullptr;
    QPushButton* btnClose = nullptr;

    void FormShow();
    void lblWebsiteLinkClick();
    void lblForumLinkClick();
    void btnCloseClick();

    // The open About window, or null.
    static TAbout*& Form();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;  // FormClose: released, the reference cleared
};

}  // namespace morv
