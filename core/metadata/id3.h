#pragma once
// Reader of an ID3 version 2 tag (the child of the MP3 and AIFF readers).
#include <cstdint>
#include <string>

#include "metadata.h"

namespace morv {

class TID3 : public TMetaData {
public:
    uint8_t MajorVersion = 0;
    uint8_t Revision = 0;

    // The stream stands on the tag header; it is left right behind the tag.
    void LoadFromStream(TStream& stream) override;

private:
    // The frames between the stream's position and end.
    void ReadFrames(TStream& tag, int64_t end, uint8_t headerFlags);
    void AddFrame(const std::string& id, const std::string& key, std::string data, uint8_t formatFlags);
};

// The key of a frame id (three characters for version 2 tags, four for 3 and 4),
// or nullptr for an id that is not read.
const char* Id3FrameKey(const std::string& id);
// The name of a genre number, or nullptr.
const char* Id3GenreName(int number);
// A genre text "(17)..." resolved to the genre's name; other texts unchanged.
std::string Id3ResolveGenre(const std::string& text);
// Bytes with the unsynchronisation undone (FF 00 becomes FF).
std::string Id3Resynchronise(const std::string& data);

}  // namespace morv
