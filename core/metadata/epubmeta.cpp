#include "epubmeta.h"

#include <cstring>

#include "MetaXml.h"
#include "ZipReader.h"

namespace morv {

namespace {

const char* LocalName(const pugi::xml_node& n) {
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// The full path of the container's first rootfile; empty when the container
// names none or is no XML.
std::string RootFilePath(const TMemoryStream& stream) {
    pugi::xml_document doc;
    try {
        ParseXmlText(doc, stream.Data());
    } catch (const EXmlError&) {
        return std::string();
    }
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && std::strcmp(LocalName(n), "container") == 0)
            for (pugi::xml_node files : n.children())
                if (files.type() == pugi::node_element && std::strcmp(LocalName(files), "rootfiles") == 0)
                    for (pugi::xml_node file : files.children())
                        if (file.type() == pugi::node_element && std::strcmp(LocalName(file), "rootfile") == 0)
                            return file.attribute("full-path").value();
    return std::string();
}

}  // namespace

void TEPubMeta::LoadFromFile(const std::string& fileName) {
    auto readPackage = [this](TMemoryStream& stream, const std::string&) {
        pugi::xml_document doc;
        // Comments, document types and processing instructions are nodes too: a
        // package document that starts with one of them has no package element.
        ParseXmlText(doc, stream.Data(),
                     pugi::parse_default | pugi::parse_comments | pugi::parse_doctype | pugi::parse_pi);
        pugi::xml_node package = doc.first_child();
        for (pugi::xml_node c : package.children())
            if (c.type() == pugi::node_element && std::strcmp(c.name(), "metadata") == 0) ReadMetadata(c);
    };

    // The container names the package document; without it, or when the archive
    // lacks the named entry, the package is looked for at the two usual places.
    std::string packagePath;
    TZipReader::ExtractEntries(fileName, {"META-INF/container.xml"},
                               [&](TMemoryStream& stream, const std::string&) { packagePath = RootFilePath(stream); });
    bool found = false;
    if (!packagePath.empty())
        TZipReader::ExtractEntries(fileName, {packagePath}, [&](TMemoryStream& stream, const std::string& name) {
            found = true;
            readPackage(stream, name);
        });
    if (!found) TZipReader::ExtractEntries(fileName, {"OEBPS/content.opf", "epub/content.opf"}, readPackage);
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
