#include "uThumbnailManager.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QUrl>
#include <cmath>
#include <cstring>
#include <map>
#include <sys/stat.h>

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
    return QImageReader::supportedImageFormats().contains(fmt) ? fmt : QByteArray();
}

// The tEXt entries of a PNG (keyword -> text), before or after its image data.
std::map<std::string, std::string> PngTexts(const QByteArray& png) {
    std::map<std::string, std::string> texts;
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 8 || std::memcmp(png.constData(), kSignature, 8) != 0) return texts;
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.constData() + at);
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        const QByteArray type = png.mid(at + 4, 4);
        if (length > static_cast<quint32>(png.size() - at - 8) || type == "IEND") break;
        if (type == "tEXt") {
            const QByteArray body = png.mid(at + 8, length);
            const qsizetype zero = body.indexOf('\0');
            if (zero > 0) texts[body.left(zero).toStdString()] = body.mid(zero + 1).toStdString();
        }
        at += 12 + static_cast<qsizetype>(length);
    }
    return texts;
}

std::string CacheHome() {
    if (const char* x = getenv("XDG_CACHE_HOME"); x && *x) return x;
    const char* home = getenv("HOME");
    return std::string(home ? home : "") + "/.cache";
}

}  // namespace

TThumbnailManager& ThumbnailManager() {
    static TThumbnailManager manager;
    return manager;
}

TThumbnailManager::TThumbnailManager() {
    ThumbnailRemoveHandler() = [this](TRenInfo* item) { RemoveThumbnail(item); };
}

TThumbnailManager::~TThumbnailManager() { ThumbnailRemoveHandler() = nullptr; }

namespace {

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

}  // namespace

void TThumbnailManager::CalcFitSize(int width, int height, int& fitWidth, int& fitHeight) const {
    FitSize(width, height, MaxWidth, MaxHeight, fitWidth, fitHeight);
}

QPoint TThumbnailManager::CentredOrigin(const QRect& cell, int width, int height) {
    return {cell.left() + (cell.width() - width) / 2, cell.top() + (cell.height() - height) / 2};
}

const QImage* TThumbnailManager::GetThumbnail(TRenInfo& item) {
    if (item.ThumbnailNumber == 0) MakeThumbnail(item);
    auto it = cache_.find(item.ThumbnailNumber);
    return it == cache_.end() ? nullptr : it->second.get();
}

void TThumbnailManager::DrawThumbnail(TRenInfo& item, QPainter& painter, const QRect& cell) {
    try {
        const QImage* image = GetThumbnail(item);
        if (!image) return;
        painter.drawImage(CentredOrigin(cell, image->width(), image->height()), *image);
    } catch (...) {
        // A paint never raises.
    }
}

void TThumbnailManager::RemoveThumbnail(TRenInfo* item) {
    if (!item || item->ThumbnailNumber <= 0) return;
    cache_.erase(item->ThumbnailNumber);
    item->ThumbnailNumber = 0;
}

std::string TThumbnailManager::ShellThumbnailName(const std::string& fullPath) {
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
        const QByteArray bytes = in.readAll();
        const std::map<std::string, std::string> texts = PngTexts(bytes);
        const auto uriText = texts.find("Thumb::URI");
        const auto mtimeText = texts.find("Thumb::MTime");
        if (uriText == texts.end() || uriText->second != uri.toStdString()) continue;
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

QImage TThumbnailManager::Decode(QImageReader& reader, int maxWidth, int maxHeight) const {
    reader.setAllocationLimit(kAllocationLimitMB);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > 0 && size.height() > 0 && maxWidth > 0 && maxHeight > 0) {
        int w = 0, h = 0;
        FitSize(size.width(), size.height(), maxWidth, maxHeight, w, h);
        // Scaled decoding only ever shrinks; small pictures are enlarged afterwards.
        if (w > 0 && h > 0 && w < size.width()) reader.setScaledSize(QSize(w, h));
    }
    return reader.read();
}

QImage TThumbnailManager::EmbeddedPreview(TRenInfo& item) const { return EmbeddedPreview(item, MaxWidth, MaxHeight); }

QImage TThumbnailManager::ImageFile(TRenInfo& item) const { return ImageFile(item, MaxWidth, MaxHeight); }

QImage TThumbnailManager::EmbeddedPreview(TRenInfo& item, int maxWidth, int maxHeight) const {
    if (!item.MetaReader || !item.MetaReader->HasEmbeddedData()) return {};
    std::unique_ptr<TMemoryStream> stream = item.MetaReader->GetEmbeddedStream(item.Filename);
    if (!stream || stream->Data().empty()) return {};
    QByteArray bytes(stream->Data().data(), static_cast<qsizetype>(stream->Data().size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Decode(reader, maxWidth, maxHeight);
}

QImage TThumbnailManager::ImageFile(TRenInfo& item, int maxWidth, int maxHeight) const {
    if (!item.IsImage) return {};
    const QByteArray fmt = ReaderFormat(item.LowerCaseExt());
    if (fmt.isEmpty()) return {};
    QImageReader reader(QString::fromStdString(item.Filename), fmt);
    return Decode(reader, maxWidth, maxHeight);
}

QImage TThumbnailManager::FirstPicture(TRenInfo& item, int maxWidth, int maxHeight, bool shellFirst) const {
    QImage picture;
    const auto attempt = [&](auto&& source) {
        if (!picture.isNull()) return;
        try {
            picture = source();
        } catch (...) {
            picture = QImage();
        }
    };
    // The desktop's cached thumbnail is small: for a larger box it is the last resort.
    if (shellFirst) attempt([&] { return ShellThumbnail(item.Filename); });
    attempt([&] { return EmbeddedPreview(item, maxWidth, maxHeight); });
    attempt([&] { return ImageFile(item, maxWidth, maxHeight); });
    if (!shellFirst) attempt([&] { return ShellThumbnail(item.Filename); });
    return picture;
}

QImage TThumbnailManager::ExtractPicture(TRenInfo& item, int width, int height) const {
    try {
        QImage picture = FirstPicture(item, width, height, false);
        if (picture.isNull() || width <= 0 || height <= 0) return picture;
        if (picture.width() <= width && picture.height() <= height) return picture;
        return picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } catch (...) {
        return {};
    }
}

void TThumbnailManager::MakeThumbnail(TRenInfo& item) {
    const QImage picture = FirstPicture(item, MaxWidth, MaxHeight, true);
    std::unique_ptr<QImage> bitmap;
    if (!picture.isNull()) {
        int w = 0, h = 0;
        CalcFitSize(picture.width(), picture.height(), w, h);
        if (w > 0 && h > 0)
            bitmap = std::make_unique<QImage>(
                picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32));
    }
    item.ThumbnailNumber = NextNumber++;
    cache_[item.ThumbnailNumber] = std::move(bitmap);
}

}  // namespace morv
