#pragma once
// Seekable byte streams for the metadata readers: an abstract stream, a memory
// stream and a buffered read-only file stream.
//
// Positions are signed 64-bit and may lie anywhere (before 0 or past the end);
// a read at such a position simply delivers no bytes. Fixed-width reads raise
// EReadError "Stream read error" when fewer bytes remain.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Exception.h"
#include "PlatformUtils.h"

namespace morv {

MORV_DECLARE_EXCEPTION(EStreamError)
MORV_DECLARE_EXCEPTION(EReadError)   // "Stream read error"
MORV_DECLARE_EXCEPTION(EWriteError)  // "Stream write error"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Reads up to count bytes; returns how many were delivered (0 at or past the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes; returns how many were written (0 for read-only streams).
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position; returns the new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t GetSize() = 0;

    int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    // Bytes between the position and the end (0 when at or past the end, or before 0).
    int64_t Remaining();

    // Reads exactly count bytes or raises EReadError.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);

    // Fixed-width reads; raise EReadError when the bytes are not there.
    uint8_t ReadByte();
    uint16_t ReadUInt16LE();
    uint32_t ReadUInt32LE();
    uint64_t ReadUInt64LE();
    uint16_t ReadUInt16BE();
    uint32_t ReadUInt32BE();
    uint64_t ReadUInt64BE();
    int16_t ReadInt16LE() { return static_cast<int16_t>(ReadUInt16LE()); }
    int32_t ReadInt32LE() { return static_cast<int32_t>(ReadUInt32LE()); }
    int64_t ReadInt64LE() { return static_cast<int64_t>(ReadUInt64LE()); }
    int16_t ReadInt16BE() { return static_cast<int16_t>(ReadUInt16BE()); }
    int32_t ReadInt32BE() { return static_cast<int32_t>(ReadUInt32BE()); }
    int64_t ReadInt64BE() { return static_cast<int64_t>(ReadUInt64BE()); }

    // Reads exactly count bytes into a string or raises EReadError. The bytes are
    // checked against what is left before anything is allocated.
    std::string ReadBytes(int64_t count);

    // Copies exactly count bytes from source's position into this stream or raises
    // EReadError; a count of 0 or less copies nothing.
    int64_t CopyFrom(TStream& source, int64_t count);
};

// A growable in-memory stream.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string data) : data_(std::move(data)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return static_cast<int64_t>(data_.size()); }

    // Resizes the data (new bytes are zero); the position is kept.
    void SetSize(int64_t size);
    void Clear();
    const char* Memory() const { return data_.data(); }
    const std::string& Data() const { return data_; }
    std::string& Data() { return data_; }

private:
    std::string data_;
    int64_t pos_ = 0;
};

// A read-only file stream with a read buffer. Opened shared for reading and
// writing by other processes; raises EFileOpenError when the file cannot be opened.
class TBufferedFileStream : public TStream {
public:
    explicit TBufferedFileStream(const std::string& fileName);
    ~TBufferedFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return size_; }

    const std::string& FileName() const { return fileName_; }

private:
    bool Fill(int64_t pos);

    std::string fileName_;
    TPlatformFile file_;
    int64_t size_ = 0;
    int64_t pos_ = 0;
    std::unique_ptr<char[]> buf_;  // not cleared: only bytes read from the file are used
    int64_t bufSize_ = 0;
    int64_t bufStart_ = 0;  // file offset of buf_[0]
    int64_t bufLen_ = 0;    // valid bytes in buf_
};

// A read-only view of size bytes of another stream, starting at a fixed offset
// of it: positions count from that offset and reads stop at the view's end. Each
// read moves the other stream's position.
class TStreamWindow : public TStream {
public:
    TStreamWindow(TStream& base, int64_t start, int64_t size) : base_(base), start_(start), size_(size) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return size_; }

private:
    TStream& base_;
    int64_t start_;
    int64_t size_;
    int64_t pos_ = 0;
};

}  // namespace morv
