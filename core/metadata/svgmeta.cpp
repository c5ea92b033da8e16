/*
 * Walks the top-level svg elements of the parsed document, taking the size from their attributes
 * and the texts from their direct children, while RDF below a metadata element is handed to the
 * XMP child's ReadRdf. Child element names are compared after NormalizeKey, whereas svg, width and
 * height must match exactly.
 */
#include "svgmeta.h"

#include <cmath>
#include <cstring>

#include <pugixml.hpp>

#include "StuffDates.h"
#include "xmp.h"

namespace morv {

int32_t TSvgMeta::LengthValue(const std::string& text) {
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "px") == 0)
        return StrToIntDef(std::string_view(text).substr(0, text.size() - 2), 0);
    double v = 0;
    if (!TryStrToFloat(text, v) || !std::isfinite(v)) return 0;
    // Halves round to the even neighbour in the default rounding mode, so 99.5 gives 100 and 98.5
    // gives 98.
    v = std::nearbyint(v);
    // Checked before the cast, because converting a double outside the int32_t range is undefined.
    if (v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<int32_t>(v);
}

void TSvgMeta::LoadFromStream(TStream& stream) {
    const std::string text = stream.ReadBytes(stream.Remaining());
    pugi::xml_document doc;
    ParseXmlText(doc, text, pugi::parse_default, pugi::encoding_auto);
    for (pugi::xml_node svg : doc.children()) {
        if (svg.type() != pugi::node_element || std::strcmp(svg.name(), "svg") != 0) continue;
        for (pugi::xml_attribute a : svg.attributes()) {
            if (std::strcmp(a.name(), "width") == 0)
                AddInteger("ImageWidth", LengthValue(a.value()));
            else if (std::strcmp(a.name(), "height") == 0)
                AddInteger("ImageHeight", LengthValue(a.value()));
        }
        for (pugi::xml_node child : svg.children()) {
            if (child.type() != pugi::node_element) continue;
            const std::string key = NormalizeKey(child.name());
            if (key == "Title" || key == "Desc") {
                AddValue(key, child.child_value());
            } else if (key == "Metadata") {
                for (pugi::xml_node rdf : child.children())
                    if (rdf.type() == pugi::node_element && NormalizeKey(rdf.name()) == "RDF")
                        GetOrAddChild<TXmp>(cpXmp)->ReadRdf(rdf);
            }
        }
    }
}

}  // namespace morv
