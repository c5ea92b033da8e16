/*
 * Keeps the details and preview frames in step with the current item of the window's views.
 * InstallSidePanels creates the frames and one host object, which the window owns as a named
 * child; the free functions find it by that name and do nothing when it is missing. Selection and
 * list changes restart a single timer, and its timeout hands the current item to the frames whose
 * panels are visible. A panel that becomes visible is updated at once, without the delay.
 */
#include "SidePanelHost.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "BatchList.h"
#include "FolderPanelU.h"
#include "ItemDetailsU.h"
#include "ItemPreviewU.h"
#include "ItemsViewHelper.h"
#include "MainU.h"
#include "PromptService.h"
#include "QtText.h"
#include "WatchFolderU.h"

namespace morv {

namespace {

// Delay after the last selection change before the details and the preview follow.
constexpr int kSettleMs = 150;

class TSidePanelHost : public QObject {
public:
    explicit TSidePanelHost(TMorvMain& main) : QObject(&main), main_(main) {
        setObjectName(QStringLiteral("SidePanelHost"));
        // Starting a running single-shot timer begins the wait again, so a burst of changes leads
        // to one update. Changes at 0, 100 and 200 ms give a single Update at about 350 ms.
        timer_.setSingleShot(true);
        timer_.setInterval(kSettleMs);
        connect(&timer_, &QTimer::timeout, this, [this] { Update(); });
    }
    TfrmFolderPanel* Folder = nullptr;

    void Restart() { timer_.start(); }
    // The connections go to the model and selection model the view has at this moment. A view
    // given another model later would have to be watched again.
    void Watch(QTableView* view) {
        if (!view) return;
        if (view->selectionModel())
            connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { Restart(); });
        if (QAbstractItemModel* m = view->model()) {
            connect(m, &QAbstractItemModel::modelReset, this, [this] { ListChanged(); });
            connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { ListChanged(); });
            connect(m, &QAbstractItemModel::layoutChanged, this, [this] { ListChanged(); });
        }
    }
    // An item the details show may be gone from the list: it is let go at once.
    void ListChanged() {
        if (TfrmItemDetails* d = main_.ItemDetailsFrame; d && d->ShownItem() &&
                                                         !Listed(d->ShownItem()))
            d->SetNoItem();
        Restart();
    }
    // The pointer is only compared, not dereferenced, so this works even for an item that has
    // already been destroyed. Without a current list, nothing counts as listed and the details are
    // cleared.
    bool Listed(TRenInfo* item) const {
        if (!main_.CurrentItems) return false;
        const TRenInfoList& items = main_.CurrentItems->Items();
        return std::find(items.begin(), items.end(), item) != items.end();
    }
    // Hidden panels are skipped to save work and catch up through the show event. Outside FileMode
    // the details get null, while the preview gets the item in either mode.
    void Update() {
        TRenInfo* item = main_.CurrentView() ? main_.CurrentView()->GetCurrentItem() : nullptr;
        if (main_.ItemDetailsFrame && main_.FileInfoPanel && main_.FileInfoPanel->isVisible())
            main_.ItemDetailsFrame->SetItem(main_.FileMode ? item : nullptr);
        if (main_.ItemPreviewFrame && main_.PreviewPanel && main_.PreviewPanel->isVisible())
            main_.ItemPreviewFrame->ShowItem(item);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && (watched == main_.FileInfoPanel || watched == main_.PreviewPanel)) Update();
        // False lets the event go on to the panel; the filter only observes.
        return false;
    }

private:
    TMorvMain& main_;
    QTimer timer_;
};

// The class has no Q_OBJECT macro, so the object name is what identifies the host. No other direct
// child of the window may use that name.
TSidePanelHost* Host(const TMorvMain& main) { return main.findChild<TSidePanelHost*>(QStringLiteral("SidePanelHost"), Qt::FindDirectChildrenOnly); }

}  // namespace

// The four panels must exist and already have layouts, since layout() is used unchecked. Each
// frame is a child of its panel and is deleted with it.
void InstallSidePanels(TMorvMain& main) {
    auto* host = new TSidePanelHost(main);
    main.ItemDetailsFrame = new TfrmItemDetails(main.FileInfoPanel);
    main.ItemPreviewFrame = new TfrmItemPreview(main.PreviewPanel);
    main.WatchFolderFrame = new TfrmWatchFolder(&main, main.FolderWatchPanel);
    host->Folder = new TfrmFolderPanel(&main, main.pnlFolderPanel);
    main.FileInfoPanel->layout()->addWidget(main.ItemDetailsFrame);
    main.PreviewPanel->layout()->addWidget(main.ItemPreviewFrame);
    main.FolderWatchPanel->layout()->addWidget(main.WatchFolderFrame);
    main.pnlFolderPanel->layout()->addWidget(host->Folder);
    main.pnlFolderPanelFav = host->Folder->pnlFolderPanelFav;
    // Both frames start in their empty state because no Update has run yet.
    main.ItemDetailsFrame->SetNoItem();
    main.ItemPreviewFrame->SetNoItem();
    main.FileInfoPanel->installEventFilter(host);
    main.PreviewPanel->installEventFilter(host);
    host->Watch(main.lstItems);
    host->Watch(main.grdItemThumbnails);
    host->Folder->RestoreState();
}

TfrmFolderPanel* FolderPanelFrame(const TMorvMain& main) {
    TSidePanelHost* host = Host(main);
    return host ? host->Folder : nullptr;
}

void SidePanelsApplyConfig(TMorvMain& main) {
    if (TfrmFolderPanel* f = FolderPanelFrame(main)) f->FolderPanelFavLoad();
}

void SaveSidePanelState(TMorvMain& main) {
    if (TfrmFolderPanel* f = FolderPanelFrame(main)) f->SaveState();
}

void SidePanelsCurrentItemChanged(TMorvMain& main) {
    if (TSidePanelHost* host = Host(main)) host->Restart();
}

// With name "lbFolderWatchTitle" the label gets exactly that object name and the bar becomes
// "lbFolderWatchTitleTitle". The fixed vertical policy keeps the bar from growing with the panel.
QWidget* PanelTitleBar(QWidget* parent, const char* name, const QString& caption) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QString::fromLatin1(name) + QStringLiteral("Title"));
    bar->setAutoFillBackground(true);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(8, 4, 8, 4);
    auto* l = new QLabel(caption, bar);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    h->addWidget(l);
    h->addStretch(1);
    return bar;
}

}  // namespace morv
