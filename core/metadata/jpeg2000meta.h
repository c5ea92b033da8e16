#pragma once
// Reader of the box structure of the JPEG 2000 family (JP2, JPX, JPM, Motion
// JPEG 2000, High-throughput JPEG 2000) and of the JPEG XL container: major
// brand, image size, the element paths of XML boxes, and the movie box.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "metadata.h"

namespace morv {

class TJpeg2000Meta : public TMetaData {
public:
    // The inherited key rule, then every letter lower case but the first,
    // which is upper case: dc:title gives Title, rdf:RDF gives Rdf.
    std::string NormalizeKey(const std::string& name) override;
    void LoadFromStream(TStream& stream) override;

private:
    // Texts by element path, in the order the paths were first met.
    struct TPathValues {
        std::vector<std::pair<std::string, std::string>> Items;
        std::unordered_map<std::string, std::size_t> Index;
    };

    bool CheckJ2kSignature(TStream& stream);
    void ReadJ2kBox(TStream& stream, int depth);
    void ReadFtypBox(TStream& stream);
    void ReadIhdrBox(TStream& stream);
    void ReadXmlBox(TStream& stream, int64_t n);
    void CollectXmlValues(const pugi::xml_node& node, const std::string& path, TPathValues& values,
                          int depth);
    void ReadMoovBox(TStream& stream, int64_t start, int64_t size);
    void ReadJp2hBox(TStream& stream, int64_t n, int depth);
};

}  // namespace morv
