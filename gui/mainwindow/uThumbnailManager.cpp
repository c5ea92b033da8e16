/*
 * Turns list items into small decoded images, and larger one-off pictures, on worker threads while
 * the window's thread keeps all cache bookkeeping. A request becomes a self-contained job in the
 * queue; a worker decodes it and puts the result on the done list, and one posted call takes the
 * results into the cache or hands them to their callbacks. The queue, done list and flags are
 * shared under one lock, while the cache, use order, callbacks and listeners have none and belong
 * to the window's thread. The feed decides which rows are asked for and repaints its view when
 * visible ones arrive.
 */
#include "uThumbnailManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "BatchList.h"
#include "RenInfo.h"
#include "Stream.h"
#include "metadata.h"

namespace morv {

namespace {

// Largest picture decoded for a thumbnail, in megabytes of image memory.
constexpr int kAllocationLimitMB = 256;

// Camera raw files read as TIFF images.
const char* const kRawExtensions[] = {"nef", "dng", "cr2", "3fr", "arw", "srf", "sr2", "pef", "dcr",
                                      "kdc", "erf", "nrw", "fff", "srw", "orf", "rw2", "rwl"};

// The comparison is case sensitive and expects no leading dot, so the caller passes a lower-case
// extension already stripped.
bool IsRawExtension(const QString& ext) {
    for (const char* e : kRawExtensions)
        if (ext == QLatin1String(e)) return true;
    return false;
}

// The reader's format for an extension: raw files are TIFF; "" when Qt has no reader.
QByteArray ReaderFormat(const std::string& lowerExt) {
    QString ext = QString::fromStdString(lowerExt);
    if (ext.startsWith('.')) ext.remove(0, 1);
    if (IsRawExtension(ext)) ext = QStringLiteral("tiff");
    const QByteArray fmt = ext.toLatin1();
    // The list is asked once an application has loaded the format plug-ins.
    static QList<QByteArray> known;
    // Without an application the answer comes from a fresh query and is not kept, because a list
    // taken before the plug-ins load would wrongly rule out formats for the rest of the run.
    if (known.isEmpty() || !QCoreApplication::instance()) {
        QList<QByteArray> formats = QImageReader::supportedImageFormats();
        if (!QCoreApplication::instance()) return formats.contains(fmt) ? fmt : QByteArray();
        known = std::move(formats);
    }
    return known.contains(fmt) ? fmt : QByteArray();
}

// The tEXt entries of a PNG (keyword -> text), before or after its image data.
std::map<std::string, std::string> PngTexts(const QByteArray& png) {
    std::map<std::string, std::string> texts;
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 8 || std::memcmp(png.constData(), kSignature, 8) != 0) return texts;
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.constData() + at);
        // A PNG chunk is a four-byte big-endian length, a four-byte type, the data and a four-byte
        // checksum. The bytes are widened to unsigned before shifting so that a high first byte
        // cannot overflow a signed int.
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        const QByteArray type = png.mid(at + 4, 4);
        // The loop condition guarantees eight bytes from here, so the subtraction cannot go
        // negative. A length running past the end of the data stops the walk, and the texts found
        // so far are still returned.
        if (length > static_cast<quint32>(png.size() - at - 8) || type == "IEND") break;
        if (type == "tEXt") {
            const QByteArray body = png.mid(at + 8, length);
            const qsizetype zero = body.indexOf('\0');
            // A keyword must have at least one character before the zero byte; when a keyword is
            // repeated, the last text wins.
            if (zero > 0) texts[body.left(zero).toStdString()] = body.mid(zero + 1).toStdString();
        }
        // Twelve is the length, type and checksum around the data: a chunk with 20 data bytes
        // moves the position by 32.
        at += 12 + static_cast<qsizetype>(length);
    }
    return texts;
}

std::string CacheHome() {
    // An empty variable counts as unset and falls back to the home folder.
    if (const char* x = getenv("XDG_CACHE_HOME"); x && *x) return x;
    const char* home = getenv("HOME");
    return std::string(home ? home : "") + "/.cache";
}

}  // namespace


// What the window's thread and the workers both touch; every member is read and written with Lock
// held.
struct TThumbnailManager::TShared {
    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<TPictureJob> Queue;
    std::vector<TDone> Done;
    // Jobs taken from the queue whose results are not yet in Done; without this count Idle would
    // report true in the middle of a decode.
    int Running = 0;
    bool Stop = false;
    bool Posted = false;  // a take-in call is on its way to the window's thread
};

TThumbnailManager& ThumbnailManager() {
    static TThumbnailManager manager;
    return manager;
}

namespace {

// Workers stop before the application goes: their results are posted to it.
std::vector<TThumbnailManager*>& RunningManagers() {
    static std::vector<TThumbnailManager*> managers;
    return managers;
}

void StopAllWorkers() {
    // Works on a copy because StopWorkers removes its manager from the list being walked.
    const std::vector<TThumbnailManager*> managers = RunningManagers();
    for (TThumbnailManager* m : managers) m->StopWorkers();
}

// Uses the smaller of the two scales so both sides fit. A 300 x 200 picture in a 160 x 120 box
// gets min(0.533, 0.6), giving 160 x 107. A very thin picture can round to nothing: 1000 x 1 in
// 100 x 100 gives a height of 0, so callers test the result before scaling.
void FitSize(int width, int height, int maxWidth, int maxHeight, int& fitWidth, int& fitHeight) {
    if (width == 0 || height == 0) {
        fitWidth = fitHeight = 0;
        return;
    }
    const double scale = std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
    // Halves to even, as the default rounding does.
    fitWidth = static_cast<int>(std::nearbyint(width * scale));
    fitHeight = static_cast<int>(std::nearbyint(height * scale));
}

// Decodes for a box of maxWidth x maxHeight. Exact: the picture comes out at its fitted size
// (small pictures enlarged); otherwise it is only shrunk by the reader. The reader's scaled
// size applies to the picture as stored, before it is turned upright.
QImage Decode(QImageReader& reader, int maxWidth, int maxHeight, bool exact) {
    reader.setAllocationLimit(kAllocationLimitMB);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.width() <= 0 || stored.height() <= 0 || maxWidth <= 0 || maxHeight <= 0)
        return reader.read();
    // The 270-degree transformation contains the 90-degree bit, so this one test catches both
    // quarter turns, the cases where width and height swap.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize shown = turned ? stored.transposed() : stored;
    int w = 0, h = 0;
    FitSize(shown.width(), shown.height(), maxWidth, maxHeight, w, h);
    if (w <= 0 || h <= 0) return reader.read();
    // The reader scales before it turns. A picture stored as 4000 x 3000 but shown upright in a
    // 160 x 120 box fits as 90 x 120, so the reader is asked for 120 x 90.
    const QSize target = turned ? QSize(h, w) : QSize(w, h);
    // Scaled decoding only ever shrinks; small pictures are enlarged afterwards.
    if (target.width() < stored.width() && target.height() <= stored.height()) reader.setScaledSize(target);
    QImage image = reader.read();
    // The decoded image is already turned upright here, so it is compared with w x h and not with
    // the target given to the reader.
    if (exact && !image.isNull() && image.size() != QSize(w, h))
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage EmbeddedPicture(const TPictureJob& job) {
    std::unique_ptr<TMemoryStream> stream;
    try {
        stream = TMetaData::ReadEmbedded(job.Filename, job.EmbeddedOffset, job.EmbeddedLength);
    } catch (const std::exception&) {
        return {};  // unreadable: no picture
    }
    if (!stream || stream->Data().empty()) return {};
    // This wraps the stream's memory without copying it. The stream is declared first and
    // therefore outlives the buffer and the reader that use its bytes.
    QByteArray bytes = QByteArray::fromRawData(stream->Memory(), static_cast<qsizetype>(stream->Data().size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // No format is given, so the reader recognises the preview from its content; the item's
    // extension says nothing about the embedded data.
    QImageReader reader(&buffer);
    return Decode(reader, job.MaxWidth, job.MaxHeight, job.Thumbnail);
}

QImage FilePicture(const TPictureJob& job) {
    if (!job.IsImage || job.Format.empty()) return {};
    // The format is named explicitly so that raw files go to the TIFF reader whatever their
    // extension.
    QImageReader reader(QString::fromStdString(job.Filename), QByteArray::fromStdString(job.Format));
    return Decode(reader, job.MaxWidth, job.MaxHeight, job.Thumbnail);
}

// Work for tiles off screen gives way to the window's thread.
void SetThisThreadNice(int nice) {
#ifdef __linux__
    // On Linux a thread id passed with PRIO_PROCESS affects that one thread, so the window's
    // thread keeps its own priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
#else
    (void)nice;
#endif
}

}  // namespace

TThumbnailManager::TThumbnailManager() : shared_(std::make_unique<TShared>()) {
    // The handler in place before is kept and put back by the destructor. Managers whose lifetimes
    // overlap must therefore be destroyed in the reverse order of their creation.
    previousHandler_ = ThumbnailRemoveHandler();
    ThumbnailRemoveHandler() = [this](TRenInfo* item) { RemoveThumbnail(item); };
}

TThumbnailManager::~TThumbnailManager() {
    // The workers must be joined first because they post to receiver_. Deleting it afterwards also
    // discards a take-in call still waiting in the event queue, which would otherwise run on a
    // destroyed manager.
    StopWorkers();
    delete receiver_;
    ThumbnailRemoveHandler() = previousHandler_;
}

void TThumbnailManager::CalcFitSize(int width, int height, int& fitWidth, int& fitHeight) const {
    FitSize(width, height, MaxWidth, MaxHeight, fitWidth, fitHeight);
}

QPoint TThumbnailManager::CentredOrigin(const QRect& cell, int width, int height) {
    // An odd remainder goes to the right or bottom: a 75-wide picture in a 100-wide cell starts 12
    // pixels in and leaves 13. A picture larger than the cell gets a negative offset and sticks
    // out on both sides.
    return {cell.left() + (cell.width() - width) / 2, cell.top() + (cell.height() - height) / 2};
}

// ---- The cache -------------------------------------------------------------------------

void TThumbnailManager::Touch(int32_t number, TEntry& entry) {
    // Entries without an image take no memory, so they stay out of the use order and are not
    // candidates for eviction.
    if (!entry.Image) return;
    if (entry.InUse) {
        // Splicing moves the node without reallocating it, so the iterator stored in the entry
        // stays valid.
        useOrder_.splice(useOrder_.begin(), useOrder_, entry.Use);
    } else {
        useOrder_.push_front(number);
        entry.Use = useOrder_.begin();
        entry.InUse = true;
    }
}

// Releases the image and its share of the byte count but leaves State alone; the caller sets the
// new state or erases the entry. The size must be subtracted before the image is freed.
void TThumbnailManager::Forget(TEntry& entry) {
    if (entry.InUse) useOrder_.erase(entry.Use);
    entry.InUse = false;
    if (entry.Image) cacheBytes_ -= entry.Image->sizeInBytes();
    entry.Image.reset();
}

void TThumbnailManager::Evict() {
    // The most recently used image stays even when it alone exceeds the budget, so a picture just
    // stored is not evicted at once. With the default 64 MiB, 160 x 120 images at four bytes a
    // pixel take 76,800 bytes each, so 873 fit.
    while (cacheBytes_ > CacheBudgetBytes && useOrder_.size() > 1) {
        const int32_t number = useOrder_.back();
        auto it = cache_.find(number);
        if (it == cache_.end()) {
            useOrder_.pop_back();
            continue;
        }
        // Made again (under the same number) when it is drawn again.
        Forget(it->second);
        // The entry itself stays in the map, so Count still includes it and the item keeps its
        // number.
        it->second.State = tsNone;
    }
}

void TThumbnailManager::Store(int32_t number, QImage picture) {
    std::unique_ptr<QImage> bitmap;
    // A null picture is still stored as ready, with no image; that combination is what stops
    // failed sources from being tried again.
    if (!picture.isNull()) bitmap = std::make_unique<QImage>(std::move(picture));
    TEntry& entry = cache_[number];
    // An earlier image under this number has to leave the byte count before the new one is added.
    Forget(entry);
    entry.State = tsReady;
    entry.Image = std::move(bitmap);
    if (entry.Image) {
        cacheBytes_ += entry.Image->sizeInBytes();
        // Touching first puts the new image at the front of the use order, so the eviction that
        // follows starts with older ones.
        Touch(number, entry);
        Evict();
    }
}

// The returned pointer belongs to the cache. It holds until the image is evicted, replaced or
// removed, so it should be used before another thumbnail is stored.
const QImage* TThumbnailManager::GetThumbnail(TRenInfo& item) {
    if (item.ThumbnailNumber == 0) MakeThumbnail(item);
    auto it = cache_.find(item.ThumbnailNumber);
    if (it == cache_.end()) return nullptr;
    if (it->second.State != tsReady) {
        // Asked for but not made yet, or pushed out: made here under its number.
        DropQueued(item.ThumbnailNumber);
        Store(item.ThumbnailNumber, MakePicture(JobFor(item, MaxWidth, MaxHeight, true)));
        it = cache_.find(item.ThumbnailNumber);
    }
    Touch(it->first, it->second);
    return it->second.Image.get();
}

void TThumbnailManager::DrawThumbnail(TRenInfo& item, QPainter& painter, const QRect& cell) {
    try {
        const QImage* image = nullptr;
        if (Async && QCoreApplication::instance()) {
            // Peek also queues the picture when it is missing, so painting a tile is enough to get
            // it made.
            if (Peek(item, &image) != tsReady) {
                // Placeholder: a faint box until the picture comes.
                int w = 0, h = 0;
                // The placeholder has the shape of a 4:3 picture: in a 100 x 100 box it is 100 x
                // 75.
                CalcFitSize(4, 3, w, h);
                const QRect box(CentredOrigin(cell, w, h), QSize(w, h));
                painter.fillRect(box, QColor(128, 128, 128, 40));
                return;
            }
        } else {
            image = GetThumbnail(item);
        }
        // Ready without an image means that no source gave a picture, and the cell stays empty.
        if (!image) return;
        painter.drawImage(CentredOrigin(cell, image->width(), image->height()), *image);
    } catch (...) {
        // A paint never raises.
    }
}

void TThumbnailManager::RemoveThumbnail(TRenInfo* item) {
    if (!item || item->ThumbnailNumber <= 0) return;
    auto it = cache_.find(item->ThumbnailNumber);
    if (it != cache_.end()) {
        if (it->second.State == tsPending) DropQueued(item->ThumbnailNumber);
        // Forget comes before the erase because it uses the entry's iterator and image size to
        // keep the use order and byte count right.
        Forget(it->second);
        cache_.erase(it);
    }
    // Back to 0, so a later request draws a fresh number. A worker still busy with the old number
    // then finds no entry and its result is dropped.
    item->ThumbnailNumber = 0;
}

void TThumbnailManager::MakeThumbnail(TRenInfo& item) {
    QImage picture = MakePicture(JobFor(item, MaxWidth, MaxHeight, true));
    item.ThumbnailNumber = NextNumber++;
    Store(item.ThumbnailNumber, std::move(picture));
}

// ---- Without waiting -------------------------------------------------------------------

TThumbnailManager::TState TThumbnailManager::Peek(TRenInfo& item, const QImage** image, bool queue) {
    // The output alone is ambiguous: null with tsReady means there is no picture, null with
    // another state means it is not made yet. Callers must look at the returned state.
    if (image) *image = nullptr;
    if (item.ThumbnailNumber > 0) {
        auto it = cache_.find(item.ThumbnailNumber);
        if (it != cache_.end()) {
            if (it->second.State == tsReady) {
                Touch(it->first, it->second);
                if (image) *image = it->second.Image.get();
                return tsReady;
            }
            // A pending picture is not queued again, so repeated paints neither duplicate its job
            // nor change its place.
            if (it->second.State == tsPending) return tsPending;
        }
    }
    if (!queue) return tsNone;
    if (item.ThumbnailNumber <= 0) item.ThumbnailNumber = NextNumber++;
    // Marked before the job is queued, so the next Peek sees it as already asked for.
    cache_[item.ThumbnailNumber].State = tsPending;
    Enqueue(JobFor(item, MaxWidth, MaxHeight, true));
    return tsPending;
}

// Works in three steps: sort the wanted items into ready, waiting and new ones, rebuild the queue
// under the lock, then reset the entries whose jobs were dropped. Jobs for new items are built
// before locking, so workers are held up only for the reordering.
void TThumbnailManager::Schedule(const std::vector<TRenInfo*>& wanted, size_t onScreen) {
    std::vector<TPictureJob> fresh;
    std::unordered_set<int32_t> keep, urgent;
    for (size_t k = 0; k < wanted.size(); ++k) {
        TRenInfo* item = wanted[k];
        if (!item) continue;
        // Collected for jobs that are already waiting, whose urgency may have changed since they
        // were queued; new jobs get theirs directly below.
        if (k < onScreen && item->ThumbnailNumber > 0) urgent.insert(item->ThumbnailNumber);
        if (item->ThumbnailNumber > 0) {
            auto it = cache_.find(item->ThumbnailNumber);
            if (it != cache_.end() && it->second.State == tsReady) continue;
            if (it != cache_.end() && it->second.State == tsPending) {
                keep.insert(item->ThumbnailNumber);
                continue;
            }
        } else {
            item->ThumbnailNumber = NextNumber++;
        }
        cache_[item->ThumbnailNumber].State = tsPending;
        // Marking the entry pending also covers an item listed twice: its second occurrence takes
        // the branch above and adds no second job.
        keep.insert(item->ThumbnailNumber);
        fresh.push_back(JobFor(*item, MaxWidth, MaxHeight, true));
        fresh.back().Urgent = k < onScreen;
    }
    std::vector<int32_t> dropped;
    {
        std::lock_guard<std::mutex> lock(shared_->Lock);
        std::deque<TPictureJob> pictures, kept;
        std::unordered_map<int32_t, TPictureJob> waiting;
        for (TPictureJob& job : shared_->Queue) {
            // Number 0 marks a picture request; these go to the front in their existing order and
            // are not subject to dropping.
            if (job.Number == 0)
                pictures.push_back(std::move(job));
            else if (keep.count(job.Number))
                waiting.emplace(job.Number, std::move(job));
            else
                dropped.push_back(job.Number);
        }
        // The wanted order: what was waiting keeps its place among the fresh ones.
        std::deque<TPictureJob> queue = std::move(pictures);
        // The new jobs were built in wanted order, so one index moving forward is enough. With 7,
        // 8, 9 wanted, 8 and 5 waiting and 7 and 9 new, the queue becomes 7, 8, 9 and 5 is
        // dropped.
        size_t f = 0;
        for (TRenInfo* item : wanted) {
            if (!item) continue;
            auto w = waiting.find(item->ThumbnailNumber);
            if (w != waiting.end()) {
                w->second.Urgent = urgent.count(w->first) > 0;
                queue.push_back(std::move(w->second));
                waiting.erase(w);
            } else if (f < fresh.size() && fresh[f].Number == item->ThumbnailNumber) {
                queue.push_back(std::move(fresh[f++]));
            }
        }
        shared_->Queue = std::move(queue);
    }
    // A dropped job will produce no result, so its entry must leave the pending state or Peek
    // would wait for it without asking again.
    for (int32_t number : dropped) {
        auto it = cache_.find(number);
        if (it != cache_.end() && it->second.State == tsPending) it->second.State = tsNone;
    }
    if (!fresh.empty()) {
        StartWorkers();
        shared_->Wake.notify_all();
    }
}

uint64_t TThumbnailManager::RequestPicture(TRenInfo& item, int width, int height, TPictureDone done) {
    TPictureJob job = JobFor(item, width, height, false);
    job.Ticket = nextTicket_++;
    // The callback is registered before the job is queued. It cannot run before this method
    // returns on the window's thread, because results arrive through the event loop.
    pictures_[job.Ticket] = std::move(done);
    const uint64_t ticket = job.Ticket;
    Enqueue(std::move(job));
    return ticket;
}

void TThumbnailManager::CancelPicture(uint64_t ticket) {
    // Without its callback, a request a worker has already started is discarded by TakeDone. Pass
    // only tickets returned by RequestPicture: thumbnail jobs all carry ticket 0 and would match
    // it.
    pictures_.erase(ticket);
    std::lock_guard<std::mutex> lock(shared_->Lock);
    auto& q = shared_->Queue;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const TPictureJob& j) { return j.Ticket == ticket; }), q.end());
}

int TThumbnailManager::AddReadyListener(TReadyListener listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void TThumbnailManager::RemoveReadyListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == id; }),
                     listeners_.end());
}

bool TThumbnailManager::Idle() const {
    // One lock covers all four tests, so a job moving from the queue to a worker or to the done
    // list cannot slip between them.
    std::lock_guard<std::mutex> lock(shared_->Lock);
    return shared_->Queue.empty() && shared_->Running == 0 && shared_->Done.empty() && !shared_->Posted;
}

void TThumbnailManager::Enqueue(TPictureJob job) {
    {
        std::lock_guard<std::mutex> lock(shared_->Lock);
        // The newest request goes first, so what was just painted overtakes older work.
        shared_->Queue.push_front(std::move(job));
    }
    StartWorkers();
    shared_->Wake.notify_one();
}

void TThumbnailManager::DropQueued(int32_t number) {
    std::lock_guard<std::mutex> lock(shared_->Lock);
    auto& q = shared_->Queue;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const TPictureJob& j) { return j.Number == number; }), q.end());
}

void TThumbnailManager::StartWorkers() {
    // Does nothing when workers exist or no application runs, since results could not be posted
    // without one.
    if (!threads_.empty() || !QCoreApplication::instance()) return;
    // A QObject belongs to the thread that creates it, and the posted calls run there, so the
    // first start has to happen on the window's thread.
    if (!receiver_) receiver_ = new QObject();
    {
        std::lock_guard<std::mutex> lock(shared_->Lock);
        // StopWorkers leaves this set; without the reset the new threads would exit at once.
        shared_->Stop = false;
    }
    // All cores but the window's own, at least two.
    const int count = std::max(2, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    // Eight hardware threads give seven workers. An unknown count is reported as 0 and gives
    // max(2, -1) = 2; the cast to int keeps the subtraction from wrapping.
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { WorkerLoop(); });
    auto& running = RunningManagers();
    if (running.empty()) qAddPostRoutine(StopAllWorkers);
    if (std::find(running.begin(), running.end(), this) == running.end()) running.push_back(this);
}

void TThumbnailManager::StopWorkers() {
    if (threads_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(shared_->Lock);
        shared_->Stop = true;
    }
    shared_->Wake.notify_all();
    // Joined without holding the lock, because a worker needs it to hand over its last result. A
    // decode under way is finished first, so this can block for that long.
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    {
        // Waiting work is dropped: its thumbnails are asked for again when drawn.
        std::lock_guard<std::mutex> lock(shared_->Lock);
        shared_->Queue.clear();
        shared_->Done.clear();
        // Lets the next worker post again. A call still in the event queue finds the done list
        // empty and does nothing.
        shared_->Posted = false;
    }
    for (auto& [number, entry] : cache_)
        if (entry.State == tsPending) entry.State = tsNone;
    auto& running = RunningManagers();
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
}

void TThumbnailManager::WorkerLoop() {
    TShared& s = *shared_;
    int nice = 0;
    for (;;) {
        TPictureJob job;
        {
            std::unique_lock<std::mutex> lock(s.Lock);
            s.Wake.wait(lock, [&] { return s.Stop || !s.Queue.empty(); });
            // Tested before the queue is used, so stopping does not wait for the remaining jobs.
            if (s.Stop) return;
            job = std::move(s.Queue.front());
            s.Queue.pop_front();
            ++s.Running;
        }
        const int wantedNice = job.Urgent ? 0 : 10;
        // The current value is remembered so the system call is made only when the urgency
        // changes.
        if (wantedNice != nice) SetThisThreadNice(nice = wantedNice);
        QImage picture = MakePicture(job);
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(s.Lock);
            s.Done.push_back({job.Number, job.Ticket, std::move(picture)});
            --s.Running;
            // Only the first result since the last take-in posts a call; later ones join the same
            // batch, which keeps the event queue short.
            post = !s.Posted;
            s.Posted = true;
        }
        if (post) QMetaObject::invokeMethod(receiver_, [this] { TakeDone(); }, Qt::QueuedConnection);
    }
}

void TThumbnailManager::TakeDone() {
    std::vector<TDone> done;
    {
        std::lock_guard<std::mutex> lock(shared_->Lock);
        // Swapping and clearing Posted under one lock means a result added afterwards posts its
        // own call, so none is left behind.
        done.swap(shared_->Done);
        shared_->Posted = false;
    }
    std::vector<int32_t> made;
    for (TDone& d : done) {
        if (d.Number > 0) {
            auto it = cache_.find(d.Number);
            // Removed meanwhile, or made on the spot: nothing to take.
            if (it == cache_.end() || it->second.State == tsReady) continue;
            Store(d.Number, std::move(d.Image));
            made.push_back(d.Number);
        } else {
            auto it = pictures_.find(d.Ticket);
            if (it == pictures_.end()) continue;
            // The callback is taken out of the map before it runs, so it may itself request or
            // cancel pictures.
            TPictureDone call = std::move(it->second);
            pictures_.erase(it);
            if (call) call(d.Ticket, d.Image);
        }
    }
    if (made.empty()) return;
    // Iterates over a copy so that a listener can add or remove listeners while being called.
    const auto listeners = listeners_;
    for (const auto& l : listeners) l.second(made);
}

// ---- Sources ---------------------------------------------------------------------------
std::string TThumbnailManager::ShellThumbnailName(const std::string& fullPath) {
    // The name depends on the exact encoded form, with a space as %20 for example, so a different
    // encoding would give another hash and miss the cached file.
    const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(fullPath)).toEncoded();
    return QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex().toStdString() + ".png";
}

QImage TThumbnailManager::ShellThumbnail(const std::string& fullPath) {
    struct stat st {};
    if (::stat(fullPath.c_str(), &st) != 0) return {};
    const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(fullPath)).toEncoded();
    const std::string name = ShellThumbnailName(fullPath);
    for (const char* size : {"large", "normal"}) {
        const QString file = QString::fromStdString(CacheHome() + "/thumbnails/" + size + "/" + name);
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) continue;
        // Read once and used for both the text check and the decode, so both see the same version
        // of the thumbnail.
        const QByteArray bytes = in.readAll();
        const std::map<std::string, std::string> texts = PngTexts(bytes);
        const auto uriText = texts.find("Thumb::URI");
        const auto mtimeText = texts.find("Thumb::MTime");
        if (uriText == texts.end() || uriText->second != uri.toStdString()) continue;
        // Compared in whole seconds as text; a thumbnail made before the file's last change does
        // not match and the next size is tried.
        if (mtimeText == texts.end() || mtimeText->second != std::to_string(static_cast<long long>(st.st_mtime))) continue;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setAllocationLimit(kAllocationLimitMB);
        QImage image = reader.read();
        if (!image.isNull()) return image;
    }
    return {};
}

TPictureJob TThumbnailManager::JobFor(const TRenInfo& item, int maxWidth, int maxHeight, bool thumbnail) {
    TPictureJob job;
    job.Number = thumbnail ? item.ThumbnailNumber : 0;
    job.Filename = item.Filename;
    if (item.MetaReader && item.MetaReader->HasEmbeddedData()) {
        job.EmbeddedOffset = item.MetaReader->EmbeddedOffset;
        job.EmbeddedLength = item.MetaReader->EmbeddedLength;
    }
    job.IsImage = item.IsImage;
    // Settled here and not by the worker, because ReaderFormat keeps its list in a static without
    // a lock.
    if (item.IsImage) job.Format = ReaderFormat(item.LowerCaseExt()).toStdString();
    job.MaxWidth = maxWidth;
    job.MaxHeight = maxHeight;
    job.Thumbnail = thumbnail;
    return job;
}

QImage TThumbnailManager::MakePicture(const TPictureJob& job) {
    QImage picture;
    // Runs a source only while there is no picture yet. An exception counts as no picture, so one
    // broken source does not keep the next from being tried.
    const auto attempt = [&](auto&& source) {
        if (!picture.isNull()) return;
        try {
            picture = source();
        } catch (...) {
            picture = QImage();
        }
    };
    // The desktop's cached thumbnail is small: for a larger box it is the last resort.
    if (job.Thumbnail) attempt([&] { return ShellThumbnail(job.Filename); });
    attempt([&] { return EmbeddedPicture(job); });
    attempt([&] { return FilePicture(job); });
    if (!job.Thumbnail) attempt([&] { return ShellThumbnail(job.Filename); });
    if (picture.isNull()) return {};
    try {
        if (!job.Thumbnail) {
            const int width = job.MaxWidth, height = job.MaxHeight;
            // A picture that already fits, or a box without a size, is returned unscaled.
            // Otherwise the aspect ratio is kept: 1600 x 1200 for an 800 x 800 box becomes 800 x
            // 600.
            if (width <= 0 || height <= 0 || (picture.width() <= width && picture.height() <= height)) return picture;
            return picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        int w = 0, h = 0;
        FitSize(picture.width(), picture.height(), job.MaxWidth, job.MaxHeight, w, h);
        if (w <= 0 || h <= 0) return {};
        // The desktop's cached image rarely has the wanted size and is brought to it here,
        // enlarged if need be: 128 x 96 becomes 160 x 120 in a box of that size.
        if (picture.size() != QSize(w, h)) picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return picture.convertToFormat(QImage::Format_RGB32);
    } catch (...) {
        return {};
    }
}

QImage TThumbnailManager::EmbeddedPreview(TRenInfo& item) const {
    try {
        return EmbeddedPicture(JobFor(item, MaxWidth, MaxHeight, true));
    } catch (...) {
        return {};
    }
}

QImage TThumbnailManager::ImageFile(TRenInfo& item) const {
    try {
        return FilePicture(JobFor(item, MaxWidth, MaxHeight, true));
    } catch (...) {
        return {};
    }
}

QImage TThumbnailManager::ExtractPicture(TRenInfo& item, int width, int height) const {
    try {
        return MakePicture(JobFor(item, width, height, false));
    } catch (...) {
        return {};
    }
}

}  // namespace morv

#include <QScrollBar>

namespace morv {

TThumbnailFeed::TThumbnailFeed(QTableView* view, std::function<std::vector<TRenInfo*>(int, int)> rowItems,
                               std::function<bool()> active)
    : view_(view), rowItems_(std::move(rowItems)), active_(std::move(active)) {
    timer_ = new QTimer(view);
    timer_->setSingleShot(true);
    // An interval of 0 fires once control returns to the event loop, so many scroll signals in a
    // row lead to one scheduling.
    timer_->setInterval(0);
    QObject::connect(timer_, &QTimer::timeout, view, [this] { ScheduleNow(); });
    // The timer is the context object, so deleting it in the destructor also cuts these
    // connections, whose lambdas hold this feed.
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, timer_, [this] { Update(); });
    QObject::connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, timer_, [this] { Update(); });
    // Repainted only when a tile on screen got its picture.
    listener_ = ThumbnailManager().AddReadyListener([this](const std::vector<int32_t>& numbers) {
        if (!view_ || !active_() || !view_->isVisible() || !view_->model()) return;
        int first = 0, last = 0;
        VisibleRows(first, last);
        const std::unordered_set<int32_t> madeNow(numbers.begin(), numbers.end());
        for (const TRenInfo* item : rowItems_(first, last))
            if (madeNow.count(item->ThumbnailNumber)) {
                view_->viewport()->update();
                return;
            }
    });
}

TThumbnailFeed::~TThumbnailFeed() {
    // The listener holds this feed and would be called after its destruction if it stayed
    // registered.
    ThumbnailManager().RemoveReadyListener(listener_);
    delete timer_;
}

// The first and last rows on screen (the first row, the last of the model where none shows).
void TThumbnailFeed::VisibleRows(int& first, int& last) const {
    // rowAt gives -1 where there is no row, which the clamp turns into row 0.
    first = std::max(0, view_->rowAt(0));
    last = view_->rowAt(std::max(0, view_->viewport()->height() - 1));
    // The rows end above the bottom of the view, so the last row of the model is the last one
    // shown.
    if (last < 0) last = view_->model()->rowCount() - 1;
}

void TThumbnailFeed::Update() {
    // A timer already running is left alone, and after the view is gone the pointer is null and
    // nothing happens.
    if (timer_ && !timer_->isActive()) timer_->start();
}

void TThumbnailFeed::ScheduleNow() {
    if (!view_ || !active_() || !view_->isVisible() || !view_->model()) return;
    const int rows = view_->model()->rowCount();
    if (rows <= 0) return;
    int first = 0, last = 0;
    VisibleRows(first, last);
    // With rows 20 to 29 of 100 on screen this is 10, so rows 30 to 59 are asked for below and 10
    // to 19 above. At either end of the list a range comes out reversed, such as 0 to -1, and
    // rowItems must return nothing for it.
    const int screen = std::max(1, last - first + 1);
    std::vector<TRenInfo*> wanted = rowItems_(first, last);
    const std::vector<TRenInfo*> below = rowItems_(last + 1, std::min(rows - 1, last + kScreensAhead * screen));
    const std::vector<TRenInfo*> above = rowItems_(std::max(0, first - screen), first - 1);
    // Taken before the other rows are appended, since Schedule treats this many leading items as
    // urgent.
    const size_t onScreen = wanted.size();
    wanted.insert(wanted.end(), below.begin(), below.end());
    // Above: nearest first.
    wanted.insert(wanted.end(), above.rbegin(), above.rend());
    ThumbnailManager().Schedule(wanted, onScreen);
}

}  // namespace morv
