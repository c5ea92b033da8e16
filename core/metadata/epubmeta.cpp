#include "epubmeta.h"

#include <cstring>

#include "MetaXml.h"
#include "ZipReader.h"

namespace morv {

void TEPubMeta::LoadFromFile(const std::string& fileName) {
    TZipReader::ExtractEntries(
        fileName, {"OEBPS/content.opf", "epub/content.opf"}, [this](TMemoryStream& stream, const std::string&) {
            pugi::xml_document doc;
            // Comments, document types and processing instructions are nodes too: a
            // package document that starts with one of them has no package element.
            ParseXmlText(doc, stream.Data(),
                         pugi::parse_default | pugi::parse_comments | pugi::parse_doctype | pugi::parse_pi);
            pugi::xml_node package = doc.first_child();
            for (pugi::xml_node c : package.children())
                if (c.type() == pugi::node_element && std::strcmp(c.name(), "metadata") == 0) ReadMetadata(c);
        });
}

void TEPubMeta::ReadMetadata(const pugi::xml_node& metadata) {
    for (pugi::xml_node c : metadata.children()) {
        std::string value = XmlTextContent(c);
        if (value.empty()) continue;
        std::string key = NormalizeKey(XmlNodeName(c));
        if (key == "Meta") continue;
        AddValue(key, value);
    }
}

}  // namespace morv
