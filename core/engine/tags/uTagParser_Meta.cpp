// Tags of metadata, GPS, audio, e-mail, sizes and hashes.
#include <cmath>
#include <exception>

#include "ItemStatus.h"
#include "RenInfo.h"
#include "RunContext.h"
#include "StuffDates.h"
#include "Utf8.h"
#include "uTagParser.h"
#include "uTagParserInternal.h"

namespace morv {

using namespace tagimpl;

namespace {

// Pixel sizes: a length in inch, cm or mm by the item's DPI, else the number text.
void PixelSize(std::string& r, int32_t pixels, const TTagParams& p, const TRenInfo& item) {
    // An unknown size gives an empty text, not "0".
    if (pixels < 1) {
        r.clear();
        return;
    }
    // The unit is the second parameter. Without it, or without a resolution to divide by, the
    // plain pixel number is written and the first parameter sets its digits.
    if (p.size() < 2 || item.DPI < 1) {
        r = NumberText(pixels, p);
        return;
    }
    const std::string unit = AsciiLowerCase(p[1]);
    // 3000 pixels at 300 DPI are 10 inches, which gives 10.0 for "inch", 25.4 for "cm" and 254.0
    // for "mm". The first parameter plays no part in these three; an unknown unit falls back to
    // the pixel number.
    const double inches = static_cast<double>(pixels) / item.DPI;
    if (unit == "inch") r = FormatFloatFixed(inches, 1);
    else if (unit == "cm") r = FormatFloatFixed(inches * 2.54, 1);
    else if (unit == "mm") r = FormatFloatFixed(inches * 25.4, 1);
    else r = NumberText(pixels, p);
}

// Track and disc numbers.
void AudioNumber(std::string& r, int32_t value, int32_t count, const TTagParams& p) {
    // A number below 1 counts as missing and leaves the text empty. With zero padding on, a known
    // total sets the width, so track 3 of 12 gives "03". Without a total the width comes from the
    // number of items in the run, 3 digits for 150 items, and a longer first parameter can widen
    // it but not narrow it. With padding off, the number is written as it is.
    r.clear();
    if (value < 1) return;
    int width = 1;
    if (ZeroPadding()) {
        if (count >= 1) {
            width = DigitCount(count);
        } else {
            width = DigitCount(RunContext().ItemCount());
            const int paramLen = p.empty() ? 0 : static_cast<int>(Utf8Length(p[0]));
            if (paramLen > width) width = paramLen;
        }
    }
    AppendIntMinDigits(r, value, width);
}

void FileSizeInUnit(std::string& r, const TRenInfo& item, int unit, const TTagParams& p) {
    // Rounds up, so a file with at least one byte does not show as 0 in a larger unit.
    const double v = std::ceil(BytesToUnit(item.Size, unit));
    r = NumberText(static_cast<int64_t>(v), p);
}

// The GPS tags mark an item without a position (stNoGps) when it is still OK.
void CheckGps(TRenInfo& item) {
    // Evaluating a GPS tag can therefore change the item's status. An error that is already set is
    // kept, and the callers still write their value afterwards.
    if (!item.GpsExists && item.ErrorCode == stOk) item.SetErrorCode(stNoGps);
}

// One entry of an address list; commas inside double quotes do not split.
std::string AddressEntry(const std::string& value, const TTagParams& p) {
    // A missing index, a text that is not a number, and 0 all mean the whole list. TryStrToInt may
    // fail, so n is set back to 0 in that case.
    int32_t n = 0;
    if (!p.empty() && !TryStrToInt(p[0], n)) n = 0;
    if (n == 0) return DequoteTagText(value);
    // Begins with one empty entry, so the loop can always add to the last one and a list without
    // commas counts as one entry. The quotes stay in the entries until DequoteTagText handles the
    // chosen one.
    std::vector<std::string> entries(1);
    bool quoted = false;
    for (char c : value) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) entries.emplace_back();
        else entries.back() += c;
    }
    // Positive indexes count from 1 at the front and negative ones from the end: with three
    // entries, -1 gives 3 - 1 + 1 = 3, the last. Working in 64 bits keeps the sum from overflowing
    // for extreme indexes, and anything outside the list gives an empty text.
    const int64_t count = static_cast<int64_t>(entries.size());
    const int64_t k = n < 0 ? count + n + 1 : n;
    if (k < 1 || k > count) return std::string();
    return DequoteTagText(entries[static_cast<size_t>(k - 1)]);
}

}  // namespace

void TTagParser::TagFileType(std::string& result, const TTagParams&, int32_t, TRenInfo& item) {
    result = item.FileTypeDescription();
}

void TTagParser::TagMediaType(std::string& result, const TTagParams&, int32_t, TRenInfo& item) {
    result = item.MediaType();
}

void TTagParser::TagFileSize(std::string& result, const TTagParams& params, int32_t, TRenInfo& item) {
    // Unit 0 stands for bytes; the larger units are registered below with 1 to 4.
    FileSizeInUnit(result, item, 0, params);
}

void TTagParser::TagFileSizeText(std::string& result, const TTagParams&, int32_t, TRenInfo& item) {
    result = FormatFileSize(item.Size);
}

void TTagParser::RegisterMetadataTags() {
    using P = const TTagParams&;
    using R = std::string&;
    using I = TRenInfo&;

    RegisterTag(
        "metadata",
        [this](R r, P p, int32_t, I it) {
            // Needed before the next step, as begin() + 1 is not valid on an empty list.
            if (p.empty()) {
                r.clear();
                return;
            }
            // The field name is taken off and the rest becomes the format parameters, so
            // "DateTimeOriginal" with "yyyy" looks up "datetimeoriginal" and formats it with
            // "yyyy".
            const TTagParams rest(p.begin() + 1, p.end());
            MetadataValue(r, it, AsciiLowerCase(p[0]), rest);
        },
        false, false, {"fieldname"});
    RegisterTag(
        "exiftool",
        [](R r, P p, int32_t, I it) {
            // A failure is turned into an error on the item and an empty value, so the exception
            // does not leave the tag. The message is stored only together with the code, which
            // keeps an earlier error and its text in step. The 1 at the end of the registration
            // keeps the first parameter from being taken for a modifier.
            try {
                r = it.ExifToolValue(Param(p, 0));
            } catch (const std::exception& e) {
                r.clear();
                if (it.ErrorCode == stOk) {
                    it.SetErrorCode(stExifToolError);
                    it.ErrorMessage = e.what();
                }
            }
        },
        false, false, {"value"}, 1);
    {
        // The kind comes from the extension's reader, the rest from the file itself.
        TItemDataTags itemData(*this);
        RegisterTag("mediatype", [this](R r, P p, int32_t i, I it) { TagMediaType(r, p, i, it); }, false, false, {});
        RegisterTag("filetype", [this](R r, P p, int32_t i, I it) { TagFileType(r, p, i, it); }, false, false, {});
        RegisterTag("md5", [](R r, P, int32_t, I it) { r = it.Md5(); }, false, false, {});
        RegisterTag("sha1", [](R r, P, int32_t, I it) { r = it.Sha1(); }, false, false, {});
    }

    // From here on the item data flag is off again, so the sizes and resolution count as metadata.
    // One routine serves the plain, "img" and "video" names.
    auto width = [](R r, P p, int32_t, I it) { PixelSize(r, it.Width, p, it); };
    auto height = [](R r, P p, int32_t, I it) { PixelSize(r, it.Height, p, it); };
    for (const char* n : {"width", "img width", "video width"}) RegisterTag(n, width, false, true, {});
    for (const char* n : {"height", "img height", "video height"}) RegisterTag(n, height, false, true, {});
    auto dpi = [](R r, P p, int32_t, I it) { r = NumberText(it.DPI, p); };
    RegisterTag("dpi", dpi, false, true, {});
    RegisterTag("img dpi", dpi, false, true, {});

    auto year = [](R r, P p, int32_t, I it) {
        // A year text that is not a number becomes 0 and so gives an empty result.
        const int32_t y = StrToIntDef(it.id3Year(), 0);
        r.clear();
        if (y < 1) return;  // audio numbers below 1 give an empty text
        AppendIntMinDigits(r, y, 0);
        // The year text of the date tags: "yy" (but not an offset such as "+1") keeps the last two digits.
        if (!p.empty() && Utf8Length(p[0]) == 2 && p[0][0] != '+' && p[0][0] != '-')
            r.erase(0, r.size() < 2 ? r.size() : 2);
    };
    auto track = [](R r, P p, int32_t, I it) { AudioNumber(r, it.Track, it.TrackCount, p); };
    // The totals do not go through AudioNumber: a missing total prints as "0", and the padding
    // setting does not widen them.
    auto trackCount = [](R r, P, int32_t, I it) { r = IntMinDigits(it.TrackCount, 0); };
    auto disc = [](R r, P p, int32_t, I it) { AudioNumber(r, it.Disc, it.DiscCount, p); };
    auto discCount = [](R r, P, int32_t, I it) { r = IntMinDigits(it.DiscCount, 0); };
    for (const char* prefix : {"id3", "audio"}) {
        const std::string px = prefix;
        RegisterTag(px + " year", year, false, true, {});
        RegisterTag(px + " track", track, false, true, {"pad"});
        RegisterTag(px + " trackcount", trackCount, false, true, {"pad"});
        RegisterTag(px + " disc", disc, false, true, {"pad"});
        RegisterTag(px + " disccount", discCount, false, true, {"pad"});
    }

    {
        TItemDataTags itemData(*this);  // the file system's size
        RegisterTag("filesize", [this](R r, P p, int32_t i, I it) { TagFileSize(r, p, i, it); }, false, true, {});
        RegisterTag("filesize b", [this](R r, P p, int32_t i, I it) { TagFileSize(r, p, i, it); }, false, true, {"pad"});
        const char* units[] = {"filesize kb", "filesize mb", "filesize gb", "filesize tb"};
        // The routine captures u by value, since the loop has ended by the time it runs. The index
        // into units is one lower because bytes, unit 0, are registered separately above.
        for (int u = 1; u <= 4; ++u)
            RegisterTag(units[u - 1], [u](R r, P p, int32_t, I it) { FileSizeInUnit(r, it, u, p); }, false, true, {"pad"});
        RegisterTag("filesize text", [this](R r, P p, int32_t i, I it) { TagFileSizeText(r, p, i, it); }, false, true, {});
    }

    RegisterTag("gps lat", [](R r, P, int32_t, I it) { CheckGps(it); r = it.LatitudeStr(); }, false, true, {});
    RegisterTag("gps lng", [](R r, P, int32_t, I it) { CheckGps(it); r = it.LongitudeStr(); }, false, false, {});
    // The pointer to member lets one routine serve all six coordinate parts; only the field and
    // the number of decimals differ.
    struct TGpsPart {
        const char* Name;
        double TRenInfo::*Field;
        int Decimals;
    };
    for (const TGpsPart& g : {TGpsPart{"gps lat deg", &TRenInfo::GpsLatitudeDegrees, 0},
                              TGpsPart{"gps lat min", &TRenInfo::GpsLatitudeMinutes, 0},
                              TGpsPart{"gps lat sec", &TRenInfo::GpsLatitudeSeconds, 2},
                              TGpsPart{"gps lng deg", &TRenInfo::GpsLongitudeDegrees, 0},
                              TGpsPart{"gps lng min", &TRenInfo::GpsLongitudeMinutes, 0},
                              TGpsPart{"gps lng sec", &TRenInfo::GpsLongitudeSeconds, 2}}) {
        // Both values are copied out because g refers to an element of a temporary list that is
        // gone once the loop ends.
        const auto field = g.Field;
        const int decimals = g.Decimals;
        RegisterTag(
            g.Name, [field, decimals](R r, P, int32_t, I it) { CheckGps(it); r = FormatFloatFixed(it.*field, decimals); },
            false, true, {});
    }
    RegisterTag("gps lat dir", [](R r, P, int32_t, I it) { CheckGps(it); r = it.GpsLatitudeDirection(); }, false, false, {});
    RegisterTag("gps lng dir", [](R r, P, int32_t, I it) { CheckGps(it); r = it.GpsLongitudeDirection(); }, false, false, {});
    RegisterTag("gps alt", [](R r, P, int32_t, I it) { CheckGps(it); r = FormatFloatFixed(it.GpsAltitude, 0); }, false,
                false, {});
    RegisterTag("gps city", [](R r, P, int32_t, I it) { CheckGps(it); r = it.GpsCity(); }, false, false, {});
    RegisterTag("gps state", [](R r, P, int32_t, I it) { CheckGps(it); r = it.GpsState(); }, false, false, {});
    RegisterTag("gps state short", [](R r, P, int32_t, I it) { CheckGps(it); r = it.GpsStateShort(); }, false, false, {});
    RegisterTag("gps country", [](R r, P, int32_t, I it) { CheckGps(it); r = it.GpsCountry(); }, false, false, {});
    RegisterTag("gps country short", [](R r, P, int32_t, I it) { CheckGps(it); r = it.GpsCountryShort(); }, false, false,
                {});

    for (const char* n : {"fromname", "fromemail"}) {
        // The tag name is also the name of the metadata field. It is copied into a string that the
        // stored routine owns.
        const std::string key = n;
        RegisterTag(n, [key](R r, P p, int32_t, I it) { r = AddressEntry(it.MetaDataValue(key), p); }, false, false, {});
    }
    // These work like the sender tags but also announce their index parameter: "to" with 2 gives
    // the second address, and without a parameter the whole list.
    for (const char* n : {"to", "toname", "toemail", "cc", "ccname", "ccemail", "bcc", "bccname", "bccemail"}) {
        const std::string key = n;
        RegisterTag(n, [key](R r, P p, int32_t, I it) { r = AddressEntry(it.MetaDataValue(key), p); }, false, false,
                    {"index"});
    }
}

}  // namespace morv
