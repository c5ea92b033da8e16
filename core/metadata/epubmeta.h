#pragma once
// EPUB reader: the metadata section of the package document.
#include <pugixml.hpp>

#include "metadata.h"

namespace morv {

class TEPubMeta : public TMetaData {
public:
    // Reads the package document that META-INF/container.xml names, else
    // OEBPS/content.opf and epub/content.opf in archive order. A file that is no
    // ZIP archive raises EZipError, a package document that is no XML EXmlError.
    void LoadFromFile(const std::string& fileName) override;

private:
    void ReadMetadata(const pugi::xml_node& metadata);
};

}  // namespace morv
