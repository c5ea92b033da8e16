#pragma once
// XMP packet reader: RDF properties become values under normalised names.
#include <string>

#include <pugixml.hpp>

#include "MetaXml.h"
#include "metadata.h"

namespace morv {

class TXmp : public TMetaData {
public:
    // Reads the packet from the stream's position to its end (ASCII, UTF-8 or
    // UTF-16 in either byte order; UTF-32 is not read).
    void LoadFromStream(TStream& stream) override;
    // Parses an XMP text as XML and reads its properties; raises EXmlError for
    // text that does not parse.
    void ReadXmlText(const std::string& text);
    // Reads every property holder below an RDF element.
    void ReadRdf(const pugi::xml_node& rdf);

private:
    void ReadHolder(const pugi::xml_node& holder);
};

}  // namespace morv
