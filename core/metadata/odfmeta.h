#pragma once
// OpenDocument reader (.odt, .odp, .ods): the meta.xml part of the archive.
#include <pugixml.hpp>

#include "metadata.h"

namespace morv {

class TOdfMeta : public TMetaData {
public:
    // Reads meta.xml. A file that is no ZIP archive raises EZipError, a part that
    // is no XML EXmlError.
    void LoadFromFile(const std::string& fileName) override;

private:
    void ReadMeta(const pugi::xml_node& meta);
};

}  // namespace morv
