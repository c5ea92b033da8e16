// XMP packet reader.
#include <gtest/gtest.h>

#include "xmp.h"

using namespace morv;

namespace {

// Two rdf:Description holders share dc:format, to show which value stays. The properties between
// them cover lists with empty items, nested elements, attributes on a property, a prefix with a
// hyphen, an entity and trailing blanks.
const std::string kBody =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
    "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
    "    xmlns:stRef=\"http://ns.adobe.com/xap/1.0/sType/ResourceRef#\"\n"
    "    xmp:CreatorTool=\"Tool 1.0\">\n"
    "   <dc:format>image/jpeg</dc:format>\n"
    "   <dc:creator><rdf:Seq><rdf:li>A</rdf:li><rdf:li>B</rdf:li></rdf:Seq></dc:creator>\n"
    "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">T</rdf:li>"
    "<rdf:li xml:lang=\"de\">U</rdf:li></rdf:Alt></dc:title>\n"
    "   <dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li></rdf:li><rdf:li>b</rdf:li></rdf:Bag></dc:subject>\n"
    "   <dc:rights><rdf:Alt><rdf:li></rdf:li><rdf:li>b</rdf:li></rdf:Alt></dc:rights>\n"
    "   <xmpMM:DerivedFrom><stRef:instanceID>x</stRef:instanceID>"
    "<stRef:documentID>y</stRef:documentID></xmpMM:DerivedFrom>\n"
    "   <xmpMM:Ingredient stRef:instanceID=\"x2\" stRef:documentID=\"y2\" xmlns:q=\"q\"/>\n"
    "   <my-ns:shot_date xmlns:my-ns=\"m\">2021</my-ns:shot_date>\n"
    "   <dc:description><rdf:Alt><rdf:li>Caf\xC3\xA9 &amp; more  </rdf:li></rdf:Alt></dc:description>\n"
    "  </rdf:Description>\n"
    "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
    "   <dc:format>second</dc:format>\n"
    "   <dc:source>from second holder</dc:source>\n"
    "  </rdf:Description>\n"
    " </rdf:RDF>\n"
    "</x:xmpmeta>\n";

std::string Packet(const std::string& body) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n" + body +
           "<?xpacket end=\"w\"?>";
}

// There is no mark at the very start of the result; the only one is inside the header's begin
// attribute, as in the UTF-8 text.
std::string ToUtf16(const std::string& ascii, bool bigEndian) {
    // The test texts are ASCII except for the byte-order mark and "é".
    std::string out;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        uint16_t u = static_cast<unsigned char>(ascii[i]);
        // Three bytes become one unit, so i moves on by 2 here and by 1 in the loop. In the same
        // way C3 A9 becomes 0x00E9.
        if (ascii.compare(i, 3, "\xEF\xBB\xBF") == 0) {
            u = 0xFEFF;
            i += 2;
        } else if (ascii.compare(i, 2, "\xC3\xA9") == 0) {
            u = 0xE9;
            i += 1;
        }
        char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        // The character "<" comes out as 00 3C in big-endian order and as 3C 00 in little-endian
        // order.
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

void Load(TXmp& x, const std::string& bytes) {
    TMemoryStream s(bytes);
    x.LoadFromStream(s);
}

// Shared by the UTF-8, headerless and UTF-16 tests, so that each way into the reader must give the
// very same values.
void ExpectBodyValues(TXmp& x) {
    // The second holder says "second"; the value read first must stay.
    EXPECT_EQ(x.GetValue("Format"), "image/jpeg");
    EXPECT_EQ(x.GetValue("Creator"), "A, B");
    EXPECT_EQ(x.GetValue("Title"), "T, U");
    // An empty item between others keeps its place, but in Rights below, where the empty item
    // comes first, no separator is left in front of "b".
    EXPECT_EQ(x.GetValue("Subject"), "a, , b");
    EXPECT_EQ(x.GetValue("Rights"), "b");
    // The two child elements hold x and y, and only the documentID text may remain.
    EXPECT_EQ(x.GetValue("DerivedFrom"), "y");
    // Attributes on a property become values of their own, named after the property and the
    // attribute. The xmlns:q declaration on the same element must not count as one.
    EXPECT_EQ(x.GetValue("IngredientInstanceID"), "x2");
    EXPECT_EQ(x.GetValue("IngredientDocumentID"), "y2");
    EXPECT_EQ(x.GetValue("CreatorTool"), "Tool 1.0");
    EXPECT_EQ(x.GetValue("ShotDate"), "2021");
    // The entity is decoded and the two blanks at the end are cut.
    EXPECT_EQ(x.GetValue("Description"), "Caf\xC3\xA9 & more");
    EXPECT_EQ(x.GetValue("Source"), "from second holder");
    EXPECT_FALSE(x.Values.ContainsKey("about"));  // empty attribute value
    EXPECT_FALSE(x.Values.ContainsKey("Ingredientq"));
    // Values are stored under lower-case keys, whatever the case in the packet.
    EXPECT_EQ(x.Values.Items().count("creatortool"), 1u);
}

}  // namespace

TEST(Xmp, Utf8PacketWithHeaderAndTrailer) {
    TXmp x;
    Load(x, Packet(kBody));
    ExpectBodyValues(x);
    EXPECT_EQ(MetaKeyRegistry().at("derivedfrom").Name, "DerivedFrom");
}

TEST(Xmp, PacketWithoutHeaderStartingWithXmpMeta) {
    TXmp x;
    Load(x, kBody);
    ExpectBodyValues(x);
}

TEST(Xmp, Utf16PacketsGiveTheSameValues) {
    // The header is UTF-16 as well, so the reader has to recognise the encoding before it can look
    // for the packet start.
    for (bool be : {false, true}) {
        TXmp x;
        Load(x, ToUtf16(Packet(kBody), be));
        ExpectBodyValues(x);
    }
}

TEST(Xmp, PacketsThatAreNotRead) {
    // These must end without an exception, unlike the inputs of DamagedPacketsRaise. The leading
    // zero byte matters because big-endian UTF-16 text also begins with one, as in 00 3C for "<".
    const std::string cases[] = {
        std::string(" ").append(Packet(kBody)),                   // whitespace before the header
        Packet(kBody).substr(0, Packet(kBody).find("<?xpacket end")),  // no trailer
        "<rdf:RDF/>",                                             // neither header nor xmpmeta
        std::string("\0", 1) + kBody,                             // a zero byte, then no header
    };
    for (const auto& c : cases) {
        TXmp x;
        Load(x, c);
        EXPECT_EQ(x.Values.Count(), 0u);
    }
    // The UTF-32 big-endian mark after a UTF-16 header: the packet cannot be read.
    TXmp x;
    // Header, body and trailer are otherwise complete little-endian UTF-16, so the mark alone
    // decides. It needs the explicit length 4 because the literal begins with zero bytes.
    Load(x, ToUtf16("<?xpacket begin=\"", false) + std::string("\0\0\xFE\xFF", 4) +
                ToUtf16("\"?>\n" + kBody + "<?xpacket end=\"w\"?>", false));
    EXPECT_EQ(x.Values.Count(), 0u);
}

TEST(Xmp, DamagedPacketsRaise) {
    TXmp x;
    EXPECT_THROW(Load(x, ""), EReadError);
    // Only two bytes follow the quote, while the UTF-8 mark takes three.
    EXPECT_THROW(Load(x, "<?xpacket begin=\"ab"), EReadError);  // too short for the mark
    EXPECT_THROW(Load(x, "<x:xmpmeta><rdf:RDF></x:xmpmeta>"), EXmlError);
}

// A Description directly under rdf:RDF holds properties, but one inside a property is just
// structure. Its texts 1 and 2 are joined under Struct, and "a" must not turn up as a key.
TEST(Xmp, NestedDescriptionIsPartOfItsProperty) {
    const std::string body =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"r\">"
        "<rdf:Description><ex:Struct xmlns:ex=\"e\"><rdf:Description><ex:a>1</ex:a><ex:b>2</ex:b>"
        "</rdf:Description></ex:Struct></rdf:Description>"
        "<ex:Work xmlns:ex=\"e\"><ex:w>3</ex:w></ex:Work>"
        "<ex:Other xmlns:ex=\"e\"><ex:o>4</ex:o></ex:Other>"
        "</rdf:RDF></x:xmpmeta>";
    TXmp x;
    Load(x, body);
    EXPECT_EQ(x.GetValue("Struct"), "1, 2");
    EXPECT_FALSE(x.Values.ContainsKey("a"));
    EXPECT_EQ(x.GetValue("W"), "3");          // "Work" holders are read too
    EXPECT_FALSE(x.Values.ContainsKey("o"));  // other RDF children are not
}

TEST(Xmp, ReadXmlTextOnItsOwn) {
    TXmp x;
    // The text goes in directly, without a stream or a packet header, and malformed XML raises the
    // same error as in a packet.
    x.ReadXmlText(kBody);
    EXPECT_EQ(x.GetValue("Format"), "image/jpeg");
    EXPECT_THROW(x.ReadXmlText("<a>"), EXmlError);
}

TEST(Xmp, DeeplyNestedPropertyDoesNotExhaustTheStack) {
    std::string open, close;
    // At 200000 levels, one stack frame per element would overflow a usual stack, so neither
    // parsing nor collecting the text may recurse by depth.
    for (int i = 0; i < 200000; ++i) {
        open += "<a>";
        close += "</a>";
    }
    TXmp x;
    // None of the prefixes is declared here, so the reader must also accept names without a
    // matching xmlns attribute.
    x.ReadXmlText("<x:xmpmeta><rdf:RDF><rdf:Description><dc:deep>" + open + "v" + close +
                  "</dc:deep></rdf:Description></rdf:RDF></x:xmpmeta>");
    EXPECT_EQ(x.GetValue("Deep"), "v");
}
