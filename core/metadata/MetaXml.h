#pragma once
// XML parsing and node helpers shared by the XML-based readers (XMP, office
// documents, e-books).
//
// The parser never reads a DTD: entities other than the predefined and numeric
// ones stay as written, and nothing outside the given bytes is fetched.
#include <cstddef>
#include <string>

#include <pugixml.hpp>

#include "Exception.h"

namespace morv {

MORV_DECLARE_EXCEPTION(EXmlError)  // text that is not well-formed XML

// Parses the bytes into doc; raises EXmlError when they are not well-formed.
void ParseXmlText(pugi::xml_document& doc, const char* data, std::size_t size,
                  unsigned options = pugi::parse_default,
                  pugi::xml_encoding encoding = pugi::encoding_auto);
inline void ParseXmlText(pugi::xml_document& doc, const std::string& text,
                         unsigned options = pugi::parse_default,
                         pugi::xml_encoding encoding = pugi::encoding_auto) {
    ParseXmlText(doc, text.data(), text.size(), options, encoding);
}

// True for text and CDATA nodes.
bool IsXmlTextNode(const pugi::xml_node& n);
// Node name as a DOM gives it: element names with their prefix, "#text",
// "#cdata-section" and "#comment" for those kinds.
std::string XmlNodeName(const pugi::xml_node& n);
// All text below a node, without comments and processing instructions (the
// value itself for a text, comment or processing-instruction node).
std::string XmlTextContent(const pugi::xml_node& node);

}  // namespace morv
