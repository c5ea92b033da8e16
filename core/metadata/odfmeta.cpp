/*
 * Parses the meta.xml part of the archive and turns each element two levels below the root into a
 * value, named by its normalized tag. The statistics element is the exception, as its attributes
 * carry the values.
 */
#include "odfmeta.h"

#include "MetaXml.h"
#include "ZipReader.h"

namespace morv {

void TOdfMeta::LoadFromFile(const std::string& fileName) {
    TZipReader::ExtractEntries(fileName, {"meta.xml"}, [this](TMemoryStream& stream, const std::string&) {
        pugi::xml_document doc;
        ParseXmlText(doc, stream.Data());
        for (pugi::xml_node root : doc.children()) {
            // Top-level nodes without children, such as an empty root, have nothing to read.
            if (!root.first_child()) continue;
            for (pugi::xml_node meta : root.children()) ReadMeta(meta);
        }
    });
}

void TOdfMeta::ReadMeta(const pugi::xml_node& meta) {
    for (pugi::xml_node e : meta.children()) {
        // Text and comments between the elements are not properties.
        if (e.type() != pugi::node_element) continue;
        std::string key = NormalizeKey(e.name());
        if (key == "DocumentStatistic") {
            // The counts are attributes: page-count, word-count ...
            for (pugi::xml_attribute a : e.attributes())
                if (*a.value()) AddValue(NormalizeKey(a.name()), a.value());
        } else {
            AddValue(key, XmlTextContent(e));
        }
    }
}

}  // namespace morv
