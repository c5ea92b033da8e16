#pragma once
// Office Open XML reader (.docx, .pptx, .xlsx and their macro forms): the
// document properties parts of the archive.
#include <pugixml.hpp>

#include "metadata.h"

namespace morv {

class TOOXmlMeta : public TMetaData {
public:
    // Reads docProps/core.xml, docProps/app.xml and docProps/custom.xml. A file
    // that is no ZIP archive raises EZipError, a part that is no XML EXmlError.
    void LoadFromFile(const std::string& fileName) override;

private:
    void ReadProperties(const pugi::xml_node& root);
    void ReadCustomProperties(const pugi::xml_node& root);
};

}  // namespace morv
