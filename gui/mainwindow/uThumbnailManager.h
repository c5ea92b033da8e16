#pragma once
// One small image per item of the list for the item views, made on first need from the
// best source (the desktop's thumbnail cache, an embedded preview, the image file itself),
// fitted into the box the views set, and kept until the item leaves the list.
//
// The views ask without waiting: a pool of worker threads decodes the pictures at the size
// drawn (the JPEG reader scales while decoding) and hands them back to the window's thread,
// which repaints. Decoded images are kept within a memory budget; an image pushed out is
// made again when its tile is drawn again. Pictures no source could give stay null and are
// not retried.
#include <QImage>
#include <QRect>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class QImageReader;
class QObject;
class QPainter;

namespace morv {

class TRenInfo;

// Everything a worker needs to make one picture, copied from the item on the window's thread.
struct TPictureJob {
    int32_t Number = 0;    // thumbnail number; 0 for a picture request
    uint64_t Ticket = 0;   // picture request; 0 for a thumbnail
    std::string Filename;
    int64_t EmbeddedOffset = 0;  // embedded preview byte range; 0 length: none
    int64_t EmbeddedLength = 0;
    bool IsImage = false;
    std::string Format;  // the image reader's format for the file; empty: none
    int MaxWidth = 0;
    int MaxHeight = 0;
    // Thumbnail: desktop cache first, fitted exactly (also enlarged), 32-bit RGB.
    // Picture: desktop cache last, only ever shrunk into the box.
    bool Thumbnail = true;
    // On screen now: made at the window's own priority, the rest below it.
    bool Urgent = true;
};

class TThumbnailManager {
public:
    TThumbnailManager();
    ~TThumbnailManager();

    // Made on first need, on the calling thread; null when no source gave a picture (not
    // retried).
    const QImage* GetThumbnail(TRenInfo& item);
    // Centred in the rectangle at the thumbnail's own size; a null thumbnail draws nothing.
    // With Async the picture is asked for and a placeholder drawn until it is ready.
    // Never raises.
    void DrawThumbnail(TRenInfo& item, QPainter& painter, const QRect& cell);
    void RemoveThumbnail(TRenInfo* item);
    void MakeThumbnail(TRenInfo& item);
    // The item's picture from the same sources, fitted into width x height (never
    // enlarged) and not kept; null when no source gave one. Never raises.
    QImage ExtractPicture(TRenInfo& item, int width, int height) const;
    // Fits a picture into MaxWidth x MaxHeight keeping its aspect ratio (also enlarging).
    void CalcFitSize(int width, int height, int& fitWidth, int& fitHeight) const;
    // Where DrawThumbnail puts a thumbnail of the size into the cell.
    static QPoint CentredOrigin(const QRect& cell, int width, int height);

    int32_t MaxWidth = 0;
    int32_t MaxHeight = 0;
    int32_t NextNumber = 1;
    int Count() const { return static_cast<int>(cache_.size()); }

    // ---- Without waiting (the views and the panels) ----
    // DrawThumbnail asks the workers (needs a running application); off: it makes the
    // thumbnail on the spot.
    bool Async = true;
    enum TState { tsNone, tsPending, tsReady };
    // The thumbnail when it is ready (may be null: no picture); otherwise none, and unless
    // `queue` is false it is asked for, ahead of everything already waiting.
    TState Peek(TRenInfo& item, const QImage** image, bool queue = true);
    // The items whose thumbnails are wanted next, most urgent first (the first `onScreen`
    // are shown now): those not made yet are queued in this order, waiting ones not among
    // them are dropped (made again on need).
    void Schedule(const std::vector<TRenInfo*>& wanted, size_t onScreen = SIZE_MAX);
    // The picture of ExtractPicture, made by a worker; `done` runs on the window's thread
    // with the ticket returned here. Requests are never dropped by Schedule.
    using TPictureDone = std::function<void(uint64_t ticket, const QImage& picture)>;
    uint64_t RequestPicture(TRenInfo& item, int width, int height, TPictureDone done);
    void CancelPicture(uint64_t ticket);
    // Runs on the window's thread after finished thumbnails were taken in, with their
    // numbers.
    using TReadyListener = std::function<void(const std::vector<int32_t>& numbers)>;
    int AddReadyListener(TReadyListener listener);
    void RemoveReadyListener(int id);
    // Nothing queued, running or waiting to be taken in.
    bool Idle() const;
    // Memory the kept images may take before the least recently drawn are pushed out.
    int64_t CacheBudgetBytes = int64_t(64) << 20;
    int64_t CacheBytes() const { return cacheBytes_; }
    int Workers() const { return static_cast<int>(threads_.size()); }
    // Stops and joins the workers (they start again on the next request).
    void StopWorkers();

    // Sources, each tried in turn; exposed for tests and the benchmark.
    // The desktop's thumbnail cache: a large or normal PNG of the file's URI, used only
    // when its Thumb::URI and Thumb::MTime match the file. Never written.
    static QImage ShellThumbnail(const std::string& fullPath);
    // The desktop thumbnail file name of a path (md5 of its file URI + ".png").
    static std::string ShellThumbnailName(const std::string& fullPath);
    QImage EmbeddedPreview(TRenInfo& item) const;
    QImage ImageFile(TRenInfo& item) const;
    // The job of an item for a box; MakePicture runs it on any thread.
    static TPictureJob JobFor(const TRenInfo& item, int maxWidth, int maxHeight, bool thumbnail);
    static QImage MakePicture(const TPictureJob& job);

private:
    struct TEntry {
        TState State = tsPending;
        std::unique_ptr<QImage> Image;
        std::list<int32_t>::iterator Use;  // place in the use order; end() when not there
        bool InUse = false;
    };
    struct TDone {
        int32_t Number;
        uint64_t Ticket;
        QImage Image;
    };
    void Store(int32_t number, QImage image);
    void Touch(int32_t number, TEntry& entry);
    void Forget(TEntry& entry);
    void Evict();
    void Enqueue(TPictureJob job);
    void DropQueued(int32_t number);
    void StartWorkers();
    void WorkerLoop();
    void TakeDone();

    std::unordered_map<int32_t, TEntry> cache_;
    std::list<int32_t> useOrder_;  // most recently drawn first
    int64_t cacheBytes_ = 0;
    std::function<void(TRenInfo*)> previousHandler_;
    std::unordered_map<uint64_t, TPictureDone> pictures_;
    uint64_t nextTicket_ = 1;
    std::vector<std::pair<int, TReadyListener>> listeners_;
    int nextListener_ = 1;
    QObject* receiver_ = nullptr;  // on the window's thread; finished work is posted to it

    // Shared with the workers, under lock_.
    struct TShared;
    std::unique_ptr<TShared> shared_;
    std::vector<std::thread> threads_;
};

// The process-wide cache; bound to the item list's thumbnail-removal handler.
TThumbnailManager& ThumbnailManager();

}  // namespace morv

#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace morv {

// Keeps the thumbnails of a view's visible rows asked for first, then a few screens below
// and one above, drops the waiting ones scrolled away, and repaints the view as they come.
class TThumbnailFeed {
public:
    // rowItems (first row, last row): the items shown in those rows, in order.
    // active: whether the view draws thumbnails now.
    TThumbnailFeed(QTableView* view, std::function<std::vector<TRenInfo*>(int, int)> rowItems,
                   std::function<bool()> active);
    ~TThumbnailFeed();
    TThumbnailFeed(const TThumbnailFeed&) = delete;
    TThumbnailFeed& operator=(const TThumbnailFeed&) = delete;
    // Schedules soon (once for a burst of calls).
    void Update();
    // Schedules now.
    void ScheduleNow();
    static constexpr int kScreensAhead = 3;

private:
    void VisibleRows(int& first, int& last) const;
    QPointer<QTableView> view_;
    std::function<std::vector<TRenInfo*>(int, int)> rowItems_;
    std::function<bool()> active_;
    QPointer<QTimer> timer_;
    int listener_ = 0;
};

}  // namespace morv
