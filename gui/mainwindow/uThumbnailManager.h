#pragma once
// One small image per item of the list for the item views, made on first need from the
// best source (the desktop's thumbnail cache, an embedded preview, the image file itself),
// fitted into the box the views set, and kept until the item leaves the list.
#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class QImageReader;
class QPainter;

namespace morv {

class TRenInfo;

class TThumbnailManager {
public:
    TThumbnailManager();
    ~TThumbnailManager();

    // Made on first need; null when no source gave a picture (not retried).
    const QImage* GetThumbnail(TRenInfo& item);
    // Centred in the rectangle at the thumbnail's own size; a null thumbnail draws nothing.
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

    // Sources, each tried in turn; exposed for tests and the benchmark.
    // The desktop's thumbnail cache: a large or normal PNG of the file's URI, used only
    // when its Thumb::URI and Thumb::MTime match the file. Never written.
    static QImage ShellThumbnail(const std::string& fullPath);
    // The desktop thumbnail file name of a path (md5 of its file URI + ".png").
    static std::string ShellThumbnailName(const std::string& fullPath);
    QImage EmbeddedPreview(TRenInfo& item) const;
    QImage ImageFile(TRenInfo& item) const;

private:
    // The first picture a source gives, decoded for a box of maxWidth x maxHeight.
    QImage FirstPicture(TRenInfo& item, int maxWidth, int maxHeight, bool shellFirst) const;
    QImage Decode(QImageReader& reader, int maxWidth, int maxHeight) const;
    QImage EmbeddedPreview(TRenInfo& item, int maxWidth, int maxHeight) const;
    QImage ImageFile(TRenInfo& item, int maxWidth, int maxHeight) const;
    std::unordered_map<int32_t, std::unique_ptr<QImage>> cache_;
};

// The process-wide cache; bound to the item list's thumbnail-removal handler.
TThumbnailManager& ThumbnailManager();

}  // namespace morv
