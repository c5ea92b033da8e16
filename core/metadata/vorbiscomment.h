#pragma once
// The Vorbis comment layout shared by FLAC and Ogg: a vendor string and a
// counted list of "NAME=value" texts, all lengths 32-bit little-endian.
#include <functional>
#include <string>

#include "Stream.h"

namespace morv {

// Reads the comments from the stream's position and hands each one that holds a
// '=' to add as (text before the first '=', text after it). A length past the end
// raises the stream's read error; a text cut by the end holds the bytes present.
void ReadVorbisComments(TStream& stream, const std::function<void(const std::string&, const std::string&)>& add);

}  // namespace morv
