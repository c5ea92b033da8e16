/*
 * Shows the current item's name, folder and picture in a side panel. ShowItem fills the two links
 * at once and asks the thumbnail manager for the picture, which a worker delivers later to a
 * callback that passes it on to ShowPicture. ticket_ names the one request still awaited: it is
 * zero when nothing is pending, and an answer with another ticket is dropped. picture_ keeps the
 * delivered image, so a resize can scale it again without a new request.
 */
#include "ItemPreviewU.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "LinkLabel.h"
#include "PromptService.h"
#include "QtText.h"
#include "RenInfo.h"
#include "SidePanelHost.h"
#include "uThumbnailManager.h"

namespace morv {

TfrmItemPreview::TfrmItemPreview(QWidget* parent) : TSidePanelFrame(QStringLiteral("frmItemPreview"), parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelTitleBar(this, "lblPreviewPanelTitle", UIQ("mainu.lblpreviewpaneltitle", "Preview")));
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(8, 4, 4, 4);
    top->setSpacing(2);
    lblFilename = new TLinkLabel(QStringLiteral("..."), pnlTop);
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    lblPath = new TLinkLabel(QStringLiteral("..."), pnlTop);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    lblNoPreview = new TLinkLabel(UIQ("itempreviewu.lblnopreview", "No preview available"), pnlTop);
    lblNoPreview->setObjectName(QStringLiteral("lblNoPreview"));
    lblNoPreview->SetLinkColor(palette().color(QPalette::WindowText), false);
    for (TLinkLabel* l : {lblFilename, lblPath}) {
        // Plain text keeps a file name that contains markup characters from being rendered as rich
        // text.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
    }
    lblFilename->OnClick = [this] { lblFilenameClick(); };
    lblPath->OnClick = [this] { lblPathClick(); };
    lblNoPreview->OnClick = [this] { lblPathClick(); };
    top->addWidget(lblFilename);
    top->addWidget(lblPath);
    top->addWidget(lblNoPreview);
    layout->addWidget(pnlTop);
    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto* client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(8, 0, 4, 4);
    imgPreview = new QLabel(pnlClient);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    imgPreview->setMinimumSize(1, 1);
    // With the Ignored policy the pixmap's own size has no say in the layout. Otherwise a large
    // picture would widen the panel or keep it from shrinking.
    imgPreview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imgPreview->setVisible(false);
    client->addWidget(imgPreview, 1);
    layout->addWidget(pnlClient, 1);
    ShowItem(nullptr);
}

TfrmItemPreview::~TfrmItemPreview() {
    // A picture still being made has no one left to show it, so its request is withdrawn.
    if (ticket_) ThumbnailManager().CancelPicture(ticket_);
}

void TfrmItemPreview::ShowItem(TRenInfo* item) {
    // Showing the same path again keeps the picture or the pending request. A null item gets past
    // this test, so the panel can be cleared repeatedly.
    if (item && item->Filename == CurrentPath) return;
    picture_ = QImage();
    if (ticket_) ThumbnailManager().CancelPicture(ticket_);
    ticket_ = 0;
    if (item) {
        CurrentPath = item->Filename;
        // The folder keeps its closing slash: "/a/b/c.jpg" gives "c.jpg" and "/a/b/". Without a
        // slash the whole path is the name and the folder is empty.
        const size_t slash = CurrentPath.rfind('/');
        lblFilename->setText(ToQ(slash == std::string::npos ? CurrentPath : CurrentPath.substr(slash + 1)));
        lblPath->setText(ToQ(slash == std::string::npos ? std::string() : CurrentPath.substr(0, slash + 1)));
        lblFilename->setVisible(true);
        lblPath->setVisible(true);
        // The picture at the size of the panel, made by a worker; a file that gives none
        // shows the note.
        QSize box = pnlClient->contentsRect().size();
        // A panel not yet laid out, or squeezed very small, would ask for a useless picture; 50 by
        // 500 also falls back to 400 by 300.
        if (box.width() < 64 || box.height() < 64) box = QSize(400, 300);
        ++DecodeCount;
        // The callback may run after the panel is gone; the QPointer is null by then.
        QPointer<TfrmItemPreview> self(this);
        ticket_ = ThumbnailManager().RequestPicture(*item, box.width(), box.height(),
                                                    [self](uint64_t ticket, const QImage& picture) {
                                                        // After a quick change of item, a late picture of
                                                        // the previous one carries the old ticket and must
                                                        // not replace the new one.
                                                        if (!self || ticket != self->ticket_) return;
                                                        self->ticket_ = 0;
                                                        self->picture_ = picture;
                                                        self->ShowPicture();
                                                    });
        // Until it comes neither the old picture nor the note.
        imgPreview->clear();
        imgPreview->setVisible(false);
        lblNoPreview->setVisible(false);
        return;
    } else {
        CurrentPath.clear();
        lblFilename->setText(QString());
        lblPath->setText(QString());
        // The note moves up to the first line.
        lblFilename->setVisible(false);
        lblPath->setVisible(false);
    }
    ShowPicture();
}

void TfrmItemPreview::ShowPicture() {
    if (picture_.isNull()) {
        imgPreview->clear();
        imgPreview->setVisible(false);
        lblNoPreview->setVisible(true);
        return;
    }
    // A hidden label may still have an outdated size, so the surrounding panel is measured
    // instead.
    const QSize box = imgPreview->isVisible() ? imgPreview->size() : pnlClient->contentsRect().size();
    QPixmap pixmap = QPixmap::fromImage(picture_);
    // Pictures are only scaled down: 800 by 600 in a 400 by 400 box becomes 400 by 300, while a
    // smaller one keeps its size.
    if (box.width() > 0 && box.height() > 0 && (pixmap.width() > box.width() || pixmap.height() > box.height()))
        pixmap = pixmap.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgPreview->setPixmap(pixmap);
    imgPreview->setVisible(true);
    lblNoPreview->setVisible(false);
}

void TfrmItemPreview::resizeEvent(QResizeEvent* event) {
    TSidePanelFrame::resizeEvent(event);
    // Scaling starts from picture_ and not from the pixmap on display, so repeated resizes do not
    // add up losses.
    if (!picture_.isNull()) ShowPicture();
}

void TfrmItemPreview::lblFilenameClick() {
    if (!CurrentPath.empty()) Prompts().OpenUrl(CurrentPath);
}

void TfrmItemPreview::lblPathClick() {
    if (CurrentPath.empty()) return;
    // The folder part is cut as in ShowItem; a path without a slash is opened whole.
    const size_t slash = CurrentPath.rfind('/');
    Prompts().OpenUrl(slash == std::string::npos ? CurrentPath : CurrentPath.substr(0, slash + 1));
}

}  // namespace morv
