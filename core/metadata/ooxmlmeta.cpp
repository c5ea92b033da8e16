/*
 * Visits up to three property parts of the archive and adds their entries as values. The part's
 * name picks the method: core and app properties are keyed by their normalized tag, custom ones by
 * their name attribute.
 */
#include "ooxmlmeta.h"

#include "MetaXml.h"
#include "ZipReader.h"

namespace morv {

namespace {

// Used both to request the part and to recognize it in the callback, so the two cannot drift
// apart.
const char kCustomPart[] = "docProps/custom.xml";

}  // namespace

void TOOXmlMeta::LoadFromFile(const std::string& fileName) {
    TZipReader::ExtractEntries(
        fileName, {"docProps/core.xml", "docProps/app.xml", kCustomPart},
        [this](TMemoryStream& stream, const std::string& name) {
            pugi::xml_document doc;
            ParseXmlText(doc, stream.Data());
            const bool custom = name == kCustomPart;
            for (pugi::xml_node root : doc.children()) {
                if (custom)
                    ReadCustomProperties(root);
                else
                    ReadProperties(root);
            }
        });
}

void TOOXmlMeta::ReadProperties(const pugi::xml_node& root) {
    for (pugi::xml_node e : root.children()) {
        if (e.type() != pugi::node_element) continue;
        AddValue(NormalizeKey(e.name()), XmlTextContent(e));
    }
}

// The name is used as written, without NormalizeKey: a property named Client whose child element
// holds Blue is added as Client with the value Blue.
void TOOXmlMeta::ReadCustomProperties(const pugi::xml_node& root) {
    for (pugi::xml_node p : root.children()) {
        if (p.type() != pugi::node_element) continue;
        pugi::xml_attribute name = p.attribute("name");
        // Without a name there is no key to store the value under.
        if (!name) continue;
        // The typed value element (vt:lpwstr, vt:i4 ...) holds the value.
        AddValue(name.value(), XmlTextContent(p.first_child() ? p.first_child() : p));
    }
}

}  // namespace morv
