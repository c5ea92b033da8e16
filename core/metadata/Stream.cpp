/*
 * Implements the streams the metadata readers work on. The base class builds exact reads,
 * fixed-width numbers and copying on the virtual Read, Write and Seek, so a new kind of stream
 * supplies just these and its size. Read may deliver less than asked for, while the helpers on top
 * of it turn a shortfall into an exception. Each stream keeps its own position, which Seek moves
 * without touching any data. File streams also share one spare buffer per thread.
 */
#include "Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace morv {

namespace {
const char* const kReadError = kStreamReadErrorText;
const char* const kWriteError = "Stream write error";
// Readers jump between small headers: a small buffer keeps each fill cheap.
constexpr int64_t kFileBufferSize = 16 * 1024;

// The spare read buffer of the thread (see TBufferedFileStream).
std::unique_ptr<char[]>& SpareFileBuffer() {
    // One slot per thread needs no lock, and it holds one buffer at most.
    thread_local std::unique_ptr<char[]> spare;
    return spare;
}

// The position a seek from pos moves to in a stream of the given size.
int64_t SeekTarget(int64_t pos, int64_t size, int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        // Targets are not clamped to the stream; the reads check the position instead.
        case TSeekOrigin::soBeginning: return offset;
        case TSeekOrigin::soCurrent: return pos + offset;
        case TSeekOrigin::soEnd: return size + offset;
    }
    return pos;
}
}  // namespace

int64_t TStream::Remaining() {
    int64_t pos = GetPosition();
    int64_t size = GetSize();
    if (pos < 0 || pos >= size) return 0;
    return size - pos;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count <= 0) return;
    // By now a short read has already moved the position past the bytes it delivered.
    if (Read(buffer, count) != count) throw EReadError(kReadError);
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count <= 0) return;
    if (Write(buffer, count) != count) throw EWriteError(kWriteError);
}

uint8_t TStream::ReadByte() {
    uint8_t b;
    ReadBuffer(&b, 1);
    return b;
}

uint16_t TStream::ReadUInt16LE() {
    uint8_t b[2];
    ReadBuffer(b, 2);
    // The bytes 34 12 (hex) give 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TStream::ReadUInt32LE() {
    uint8_t b[4];
    ReadBuffer(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint64_t TStream::ReadUInt64LE() {
    // Two statements fix the order of the reads; within one expression C++ would leave it open
    // which half is read first.
    uint64_t lo = ReadUInt32LE();
    uint64_t hi = ReadUInt32LE();
    return lo | (hi << 32);
}

uint16_t TStream::ReadUInt16BE() {
    uint8_t b[2];
    ReadBuffer(b, 2);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t TStream::ReadUInt32BE() {
    uint8_t b[4];
    ReadBuffer(b, 4);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

uint64_t TStream::ReadUInt64BE() {
    // The high half comes first in the stream, so it must be read first.
    uint64_t hi = ReadUInt32BE();
    uint64_t lo = ReadUInt32BE();
    return (hi << 32) | lo;
}

std::string TStream::ReadBytes(int64_t count) {
    std::string s;
    if (count <= 0) return s;
    // Checked before resizing, so a huge count from a damaged file raises an error instead of
    // allocating.
    if (count > Remaining()) {
        // Move to the end as a plain read would, then fail.
        Seek(0, TSeekOrigin::soEnd);
        throw EReadError(kReadError);
    }
    s.resize(static_cast<std::size_t>(count));
    ReadBuffer(s.data(), count);
    return s;
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count <= 0) return 0;
    // Checking up front leaves this stream unchanged when the source is too short.
    if (count > source.Remaining()) {
        source.Seek(0, TSeekOrigin::soEnd);
        throw EReadError(kReadError);
    }
    char buf[16384];
    int64_t left = count;
    while (left > 0) {
        // 40000 bytes are copied in pieces of 16384, 16384 and 7232.
        int64_t n = std::min<int64_t>(left, sizeof buf);
        source.ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        left -= n;
    }
    return count;
}

// ---- TMemoryStream ----

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    int64_t size = GetSize();
    if (count <= 0 || pos_ < 0 || pos_ >= size) return 0;
    int64_t n = std::min(count, size - pos_);
    std::memcpy(buffer, data_.data() + pos_, static_cast<std::size_t>(n));
    pos_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0 || pos_ < 0) return 0;
    int64_t end = pos_ + count;
    // A write past the end fills the gap with zeros: with 4 bytes of data and the position at 10,
    // writing 2 bytes gives a size of 12, and bytes 4 to 9 are zero.
    if (end > GetSize()) data_.resize(static_cast<std::size_t>(end), '\0');
    std::memcpy(data_.data() + pos_, buffer, static_cast<std::size_t>(count));
    pos_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    pos_ = SeekTarget(pos_, GetSize(), offset, origin);
    return pos_;
}

void TMemoryStream::SetSize(int64_t size) {
    data_.resize(static_cast<std::size_t>(std::max<int64_t>(size, 0)), '\0');
}

void TMemoryStream::Clear() {
    data_.clear();
    pos_ = 0;
}

// ---- TBufferedFileStream ----

TBufferedFileStream::TBufferedFileStream(const std::string& fileName) : fileName_(fileName) {
    if (!file_.OpenRead(fileName)) {
        // errno is saved first, as building the message may change it.
        int err = errno;
        throw EFileOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(err));
    }
    TOpenFileInfo info;
    if (!file_.GetInfo(info) || info.IsFolder) {
        // Taken before Close, which may set errno itself. A folder gets its own code because the
        // query succeeded and set none.
        int err = info.IsFolder ? EISDIR : errno;
        file_.Close();
        throw EFileOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(err));
    }
    // The size is taken once; bytes added to the file later are not seen.
    size_ = info.Size;
    // A run over many files allocates the buffer once: each stream takes the
    // thread's spare buffer and gives it back when it closes.
    bufSize_ = kFileBufferSize;
    // This empties the slot, so a second stream open in the same thread allocates its own buffer.
    buf_ = std::move(SpareFileBuffer());
    if (!buf_) buf_.reset(new char[static_cast<std::size_t>(bufSize_)]);
}

TBufferedFileStream::~TBufferedFileStream() {
    // If the slot is already filled, this buffer is freed with the stream. All buffers have the
    // same size, so any stream can take over the spare one.
    if (!SpareFileBuffer()) SpareFileBuffer() = std::move(buf_);
}

bool TBufferedFileStream::Fill(int64_t pos) {
    // The buffer counts as empty until the read is done, so a failed read leaves no old bytes
    // marked as valid.
    bufStart_ = pos;
    bufLen_ = 0;
    // No more than the file holds from pos, so the end costs no extra call.
    const int64_t want = std::min(bufSize_, size_ - pos);
    if (want > 0) {
        std::size_t got = 0;
        file_.ReadAt(buf_.get(), static_cast<std::size_t>(want), pos, got);
        bufLen_ = static_cast<int64_t>(got);
    }
    return bufLen_ > 0;
}

int64_t TBufferedFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || pos_ < 0 || pos_ >= size_) return 0;
    char* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        // Seek keeps the buffer, so a jump that lands within it costs no file access. At first
        // bufLen_ is 0, which forces a fill.
        if (pos_ < bufStart_ || pos_ >= bufStart_ + bufLen_) {
            // Large reads go straight to the file.
            int64_t want = count - done;
            // With 100 bytes buffered, a read of 20000 takes these 100 first and then asks the
            // file for the other 19900 directly. The buffer keeps its content and range.
            if (want >= bufSize_) {
                std::size_t got = 0;
                file_.ReadAt(out + done, static_cast<std::size_t>(want), pos_, got);
                // No more bytes from the file: what was read so far is returned as a short read.
                if (got == 0) break;
                done += static_cast<int64_t>(got);
                pos_ += static_cast<int64_t>(got);
                continue;
            }
            if (!Fill(pos_)) break;
        }
        int64_t avail = bufStart_ + bufLen_ - pos_;
        int64_t n = std::min(avail, count - done);
        std::memcpy(out + done, buf_.get() + (pos_ - bufStart_), static_cast<std::size_t>(n));
        done += n;
        pos_ += n;
    }
    return done;
}

// Returning 0 makes WriteBuffer and CopyFrom raise EWriteError for a positive count.
int64_t TBufferedFileStream::Write(const void*, int64_t) { return 0; }

int64_t TBufferedFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    pos_ = SeekTarget(pos_, size_, offset, origin);
    return pos_;
}

// ---- TStreamWindow ----

int64_t TStreamWindow::Read(void* buffer, int64_t count) {
    if (count <= 0 || pos_ < 0 || pos_ >= size_) return 0;
    // The position is set before every read because other users of the base stream may have moved
    // it, so several windows can share one base.
    base_.SetPosition(start_ + pos_);
    // With a size of 100 and the position at 90, a read of 50 asks for 10.
    int64_t got = base_.Read(buffer, std::min(count, size_ - pos_));
    if (got > 0) pos_ += got;
    return std::max<int64_t>(got, 0);
}

int64_t TStreamWindow::Seek(int64_t offset, TSeekOrigin origin) {
    pos_ = SeekTarget(pos_, size_, offset, origin);
    return pos_;
}

}  // namespace morv
