/*
 * Wraps pugixml for the metadata readers: parsing that raises instead of returning a status, and
 * helpers that give node names and text in DOM style. A reader parses into a document it owns and
 * then passes nodes of it to the helpers, which only read the tree.
 */
#include "MetaXml.h"

namespace morv {

void ParseXmlText(pugi::xml_document& doc, const char* data, std::size_t size, unsigned options,
                  pugi::xml_encoding encoding) {
    // pugixml copies the buffer here, so the caller may free its data afterwards.
    pugi::xml_parse_result r = doc.load_buffer(data, size, options, encoding);
    if (!r)
        throw EXmlError(std::string("XML parse error: ") + r.description() + " at offset " +
                        std::to_string(r.offset));
}

bool IsXmlTextNode(const pugi::xml_node& n) {
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

std::string XmlNodeName(const pugi::xml_node& n) {
    switch (n.type()) {
        case pugi::node_element: return n.name();
        case pugi::node_pcdata: return "#text";
        case pugi::node_cdata: return "#cdata-section";
        case pugi::node_comment: return "#comment";
        case pugi::node_pi: return n.name();
        // Null, document, declaration and doctype nodes have no name here.
        default: return std::string();
    }
}

std::string XmlTextContent(const pugi::xml_node& node) {
    if (IsXmlTextNode(node) || node.type() == pugi::node_comment || node.type() == pugi::node_pi)
        return node.value();
    std::string out;
    // Walk the subtree without recursion.
    pugi::xml_node cur = node.first_child();
    while (cur) {
        if (IsXmlTextNode(cur)) out += cur.value();
        if (cur.type() == pugi::node_element && cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        // Climbs until a node has a next sibling; coming back to the start node ends the walk. For
        // <a><b>x</b>y</a> it goes down to x, up to b and on to y, which gives "xy".
        while (cur && !cur.next_sibling()) {
            cur = cur.parent();
            if (cur == node) return out;
        }
        if (cur) cur = cur.next_sibling();
    }
    return out;
}

}  // namespace morv
