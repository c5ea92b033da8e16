/*
 * Reads a TIFF-style tree of directories and turns its entries into named text values.
 * LoadFromStream checks the header, ReadDirectory steps through the entries, and ReadEntry decodes
 * a field, renders it as text and adds it under the name from GetTagName. Pointer tags lead back
 * into ReadDirectory for sub-directories, or hand XMP, IPTC and maker note blocks to child
 * objects. The readers share BaseOffset and BigEndian, so the header has to be read before an
 * offset is followed. The number formatting and enumeration texts are plain functions without
 * state.
 */
#include "exif.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "MetaStreamText.h"
#include "Utf8.h"
#include "iptc.h"
#include "makernote.h"
#include "xmp.h"

namespace morv {

namespace {

using TTagTable = std::unordered_map<uint16_t, std::string>;

// Field types of a directory entry.
enum TExifFieldType : uint16_t {
    eftByte = 1,
    eftAscii = 2,
    eftShort = 3,
    eftLong = 4,
    eftRational = 5,
    eftUndefined = 7,
    eftSShort = 8,
    eftSLong = 9,
    eftSRational = 10,
    eftFloat = 11,
    eftDouble = 12,
    // Text like eftAscii, but ReadTextField passes it through SanitizeUtf8 instead of AsciiToUtf8.
    eftUtf8 = 129,
};

// Tag numbers the reader treats by themselves.
enum TExifTag : uint16_t {
    // Main directories.
    etCompression = 0x0103,
    etOrientation = 0x0112,
    etResolutionUnit = 0x0128,
    etThumbnailOffset = 0x0201,  // JPEGInterchangeFormat
    etThumbnailLength = 0x0202,  // JPEGInterchangeFormatLength
    etXmp = 0x02BC,
    etIptc = 0x83BB,
    etExifDirectory = 0x8769,
    etExposureProgram = 0x8822,
    etGpsDirectory = 0x8825,
    etSensitivityType = 0x8830,
    etExifVersion = 0x9000,
    etShutterSpeedValue = 0x9201,
    etApertureValue = 0x9202,
    etMeteringMode = 0x9207,
    etLightSource = 0x9208,
    etFlash = 0x9209,
    etMakerNote = 0x927C,
    etFlashpixVersion = 0xA000,
    etColorSpace = 0xA001,
    etFocalPlaneResolutionUnit = 0xA210,
    etSensingMethod = 0xA217,
    etFileSource = 0xA300,
    etExposureMode = 0xA402,
    etWhiteBalance = 0xA403,
    etSceneCaptureType = 0xA406,
    etGainControl = 0xA407,
    etContrast = 0xA408,
    etSaturation = 0xA409,
    etSharpness = 0xA40A,
    etCompositeImage = 0xA460,
};

// Tag numbers of the GPS directory.
enum TGpsTag : uint16_t {
    // These numbers are also positions in the name list of GpsTagNames, counted from 0:
    // GPSLatitude stands third there and so is tag 2. ReadRationalField reads three rationals for
    // the tags named here.
    gtLatitude = 0x0002,
    gtLongitude = 0x0004,
    gtTimeStamp = 0x0007,
};

// Tag numbers of the first directory of a Panasonic raw file.
enum TPanasonicRawTag : uint16_t {
    // The number 1 means something else in other directories (GPSLatitudeRef in the GPS one), so a
    // test for it must test the directory kind as well.
    ptRawVersion = 0x0001,
    ptJpgFromRaw = 0x002E,
};

// The TIFF header's magic, and that of a Panasonic raw file.
constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kPanasonicRawMagic = 85;
// A directory with more entries than this is taken as damaged.
constexpr uint16_t kMaxDirEntries = 254;

// The table is a function-local static: built on the first call and kept until the program ends,
// so the references to names that GetTagName returns stay valid.
const TTagTable& ExifTagNames() {
    static const TTagTable table = [] {
        // The argument is a starting number of buckets, not a limit; the map grows by itself when
        // names are added.
        TTagTable t(104);
        const std::pair<uint16_t, const char*> entries[] = {
            {0x0100, "ImageWidth"}, {0x0101, "ImageLength"}, {0x0102, "BitsPerSample"},
            {0x0103, "Compression"}, {0x0106, "PhotometricInterpretation"},
            {0x0112, "Orientation"}, {0x0115, "SamplesPerPixel"}, {0x011A, "XResolution"},
            {0x011B, "YResolution"}, {0x011C, "PlanarConfiguration"},
            {0x0128, "ResolutionUnit"}, {0x0212, "YCbCrSubSampling"},
            {0x0213, "YCbCrPositioning"}, {0x010E, "ImageDescription"}, {0x010F, "Make"},
            {0x0110, "Model"}, {0x0131, "Software"}, {0x0132, "DateTime"},
            {0x013B, "Artist"}, {0x8298, "Copyright"}, {0x9000, "ExifVersion"},
            {0xA000, "FlashpixVersion"}, {0xA001, "ColorSpace"}, {0xA500, "Gamma"},
            {0x9102, "CompressedBitsPerPixel"}, {0xA002, "PixelXDimension"},
            {0xA003, "PixelYDimension"}, {0x9286, "UserComment"},
            {0xA004, "RelatedSoundFile"}, {0x9003, "DateTimeOriginal"},
            {0x9004, "DateTimeDigitized"}, {0x9010, "OffsetTime"},
            {0x9011, "OffsetTimeOriginal"}, {0x9012, "OffsetTimeDigitized"},
            {0x9290, "SubSecTime"}, {0x9291, "SubSecTimeOriginal"},
            {0x9292, "SubSecTimeDigitized"}, {0x9400, "Temperature"}, {0x9401, "Humidity"},
            {0x9402, "Pressure"}, {0x9403, "WaterDepth"}, {0x9404, "Acceleration"},
            {0x9405, "CameraElevationAngle"}, {0xA420, "ImageUniqueID"},
            {0xA430, "CameraOwnerName"}, {0xA431, "BodySerialNumber"},
            {0xA432, "LensSpecification"}, {0xA433, "LensMake"}, {0xA434, "LensModel"},
            {0xA435, "LensSerialNumber"}, {0xA436, "ImageTitle"}, {0xA437, "Photographer"},
            {0xA438, "ImageEditor"}, {0xA439, "CameraFirmware"},
            {0xA43A, "RAWDevelopingSoftware"}, {0xA43B, "ImageEditingSoftware"},
            {0xA43C, "MetadataEditingSoftware"}, {0x829A, "ExposureTime"},
            {0x829D, "FNumber"}, {0x8822, "ExposureProgram"},
            {0x8824, "SpectralSensitivity"}, {0x8827, "PhotographicSensitivity"},
            {0x8828, "OECF"}, {0x8830, "SensitivityType"},
            {0x8831, "StandardOutputSensitivity"}, {0x8832, "RecommendedExposureIndex"},
            {0x8833, "ISOSpeed"}, {0x8834, "ISOSpeedLatitudeyyy"},
            {0x8835, "ISOSpeedLatitudezzz"}, {0x9201, "ShutterSpeedValue"},
            {0x9202, "ApertureValue"}, {0x9203, "BrightnessValue"},
            {0x9204, "ExposureBiasValue"}, {0x9205, "MaxApertureValue"},
            {0x9206, "SubjectDistance"}, {0x9207, "MeteringMode"}, {0x9208, "LightSource"},
            {0x9209, "Flash"}, {0x920A, "FocalLength"}, {0x9214, "SubjectArea"},
            {0xA20B, "FlashEnergy"}, {0xA20C, "SpatialFrequencyResponse"},
            {0xA20E, "FocalPlaneXResolution"}, {0xA20F, "FocalPlaneYResolution"},
            {0xA210, "FocalPlaneResolutionUnit"}, {0xA214, "SubjectLocation"},
            {0xA215, "ExposureIndex"}, {0xA217, "SensingMethod"}, {0xA300, "FileSource"},
            {0xA401, "CustomRendered"}, {0xA402, "ExposureMode"}, {0xA403, "WhiteBalance"},
            {0xA404, "DigitalZoomRatio"}, {0xA405, "FocalLengthIn35mmFilm"},
            {0xA406, "SceneCaptureType"}, {0xA407, "GainControl"}, {0xA408, "Contrast"},
            {0xA409, "Saturation"}, {0xA40A, "Sharpness"},
            {0xA40B, "DeviceSettingDescription"}, {0xA40C, "SubjectDistanceRange"},
            {0xA460, "CompositeImage"}, {0xA461, "SourceImageNumberOfCompositeImage"},
            {0xA462, "SourceExposureTimesOfCompositeImage"},
        };
        // emplace leaves an existing entry alone, so if a number were listed twice, the first name
        // would win.
        for (const auto& [tag, name] : entries) t.emplace(tag, name);
        return t;
    }();
    return table;
}

const TTagTable& GpsTagNames() {
    static const TTagTable table = [] {
        TTagTable t(32);
        const char* const names[] = {
            "GPSVersionID", "GPSLatitudeRef", "GPSLatitude", "GPSLongitudeRef",
            "GPSLongitude", "GPSAltitudeRef", "GPSAltitude", "GPSTimeStamp",
            "GPSSatellites", "GPSStatus", "GPSMeasureMode", "GPSDOP",
            "GPSSpeedRef", "GPSSpeed", "GPSTrackRef", "GPSTrack",
            "GPSImgDirectionRef", "GPSImgDirection", "GPSMapDatum", "GPSDestLatitudeRef",
            "GPSDestLatitude", "GPSDestLongitudeRef", "GPSDestLongitude", "GPSDestBearingRef",
            "GPSDestBearing", "GPSDestDistanceRef", "GPSDestDistance", "GPSProcessingMethod",
            "GPSAreaInformation", "GPSDateStamp", "GPSDifferential", "GPSHPositioningError",
        };
        // A name's tag is its index in the list, from 0 for GPSVersionID to 31 for
        // GPSHPositioningError. Adding or dropping a name in the middle would shift the tags of
        // those after it.
        uint16_t tag = 0;
        for (const char* name : names) t.emplace(tag++, name);
        return t;
    }();
    return table;
}

// Maker notes number their tags on their own: 0x0004 is Quality here but GPSLongitude in the GPS
// directory. That is why ReadEntry looks the name up by directory kind and tag together.
const TTagTable& MakerNoteTagNames() {
    static const TTagTable table = [] {
        TTagTable t(30);
        const std::pair<uint16_t, const char*> entries[] = {
            {0x0003, "ColorMode"}, {0x0004, "Quality"}, {0x0005, "WhiteBalance"},
            {0x0006, "Sharpness"}, {0x0007, "FocusMode"}, {0x0008, "FlashSetting"},
            {0x0009, "FlashType"}, {0x000F, "ISOSelection"}, {0x001A, "ImageProcessing"},
            {0x0037, "MechanicalShutterCount"}, {0x0080, "ImageAdjustment"},
            {0x0081, "ToneComp"}, {0x0082, "AuxiliaryLens"}, {0x0085, "ManualFocusDistance"},
            {0x0086, "DigitalZoom"}, {0x008D, "ColorHue"}, {0x008F, "SceneMode"},
            {0x0090, "LightSource"}, {0x0095, "NoiseReduction"}, {0x009C, "SceneAssist"},
            {0x00A2, "ImageDataSize"}, {0x00A5, "ImageCount"}, {0x00A6, "DeletedImageCount"},
            {0x00A7, "ShutterCount"}, {0x00A9, "ImageOptimization"}, {0x00AA, "Saturation"},
            {0x00AB, "VariProgram"}, {0x00AC, "ImageStabilization"}, {0x00AD, "AFResponse"},
            {0x00B3, "ToningEffect"},
        };
        for (const auto& [tag, name] : entries) t.emplace(tag, name);
        return t;
    }();
    return table;
}

// Some numbers differ from the main table: 0x011C is Gamma here and PlanarConfiguration there.
// 0x002E has no name because ReadEntry takes it as the embedded preview and adds no value for it.
const TTagTable& PanasonicRawTagNames() {
    static const TTagTable table = [] {
        TTagTable t(30);
        const std::pair<uint16_t, const char*> entries[] = {
            {0x0001, "PanasonicRawVersion"}, {0x0002, "SensorWidth"}, {0x0003, "SensorHeight"},
            {0x0004, "SensorTopBorder"}, {0x0005, "SensorLeftBorder"},
            {0x0006, "SensorBottomBorder"}, {0x0007, "SensorRightBorder"},
            {0x0009, "CFAPattern"}, {0x000A, "BitsPerSample"}, {0x001C, "BlackLevelRed"},
            {0x001D, "BlackLevelGreen"}, {0x001E, "BlackLevelBlue"}, {0x0024, "WBRedLevel"},
            {0x0025, "WBGreenLevel"}, {0x0026, "WBBlueLevel"}, {0x002D, "RawFormat"},
            {0x002F, "CropTop"}, {0x0030, "CropLeft"}, {0x0031, "CropBottom"},
            {0x0032, "CropRight"}, {0x010F, "Make"}, {0x0110, "Model"},
            {0x0112, "Orientation"}, {0x0118, "RawDataOffset"}, {0x011C, "Gamma"},
            {0x013B, "Artist"}, {0x8298, "Copyright"},
        };
        for (const auto& [tag, name] : entries) t.emplace(tag, name);
        return t;
    }();
    return table;
}

// Enumerated values of the main directories; empty for an unlisted number.
std::string Lookup(std::initializer_list<std::pair<uint32_t, const char*>> list, uint32_t n) {
    // A linear scan does for lists this short, and the pairs hold plain literals, so a std::string
    // is made for the matching text alone.
    for (const auto& [k, v] : list)
        if (k == n) return v;
    return {};
}

// Kept apart from EnumeratedText because ReadEntry needs it for Panasonic raw directories too,
// while EnumeratedText is asked for main directories alone.
std::string OrientationText(uint32_t n) {
    return Lookup({{1, "Horizontal (normal)"}, {2, "Mirror horizontal"}, {3, "Rotate 180"},
                   {4, "Mirror vertical"}, {5, "Mirror horizontal and rotate 270 CW"},
                   {6, "Rotate 90 CW"}, {7, "Mirror horizontal and rotate 90 CW"},
                   {8, "Rotate 270 CW"}},
                  n);
}

// The number is a set of bits, but whole combinations are listed rather than composed: 0x19 joins
// the fired bit 0x01 with the two mode bits 0x18 and reads "Auto, Fired". A combination not in the
// list, such as 0x02, gives an empty text.
std::string FlashText(uint32_t n) {
    return Lookup({{0x00, "No Flash"},
                   {0x01, "Fired"},
                   {0x05, "Fired, Return not detected"},
                   {0x07, "Fired, Return detected"},
                   {0x08, "On, Did not fire"},
                   {0x09, "On, Fired"},
                   {0x0D, "On, Return not detected"},
                   {0x0F, "On, Return detected"},
                   {0x10, "Off, Did not fire"},
                   {0x14, "Off, Did not fire, Return not detected"},
                   {0x18, "Auto, Did not fire"},
                   {0x19, "Auto, Fired"},
                   {0x1D, "Auto, Fired, Return not detected"},
                   {0x1F, "Auto, Fired, Return detected"},
                   {0x20, "No flash function"},
                   {0x30, "Off, No flash function"},
                   {0x41, "Fired, Red-eye reduction"},
                   {0x45, "Fired, Red-eye reduction, Return not detected"},
                   {0x47, "Fired, Red-eye reduction, Return detected"},
                   {0x49, "On, Red-eye reduction"},
                   {0x4D, "On, Red-eye reduction, Return not detected"},
                   {0x4F, "On, Red-eye reduction, Return detected"},
                   {0x50, "Off, Red-eye reduction"},
                   {0x58, "Auto, Did not fire, Red-eye reduction"},
                   {0x59, "Auto, Fired, Red-eye reduction"},
                   {0x5D, "Auto, Fired, Red-eye reduction, Return not detected"},
                   {0x5F, "Auto, Fired, Red-eye reduction, Return detected"}},
                  n);
}

// True when the tag is enumerated in the main directories; text gets its value.
bool EnumeratedText(uint16_t tag, uint32_t n, std::string& text) {
    // The result tells whether the tag is enumerated, not whether n was found. For an unlisted n
    // the text is empty and MainValueText still puts it in place of the raw number, so adding a
    // tag here hides its unlisted numbers.
    switch (tag) {
        case etCompression:
            text = Lookup({{1, "uncompressed"}, {6, "JPEG"}}, n);
            return true;
        case etResolutionUnit:
        case etFocalPlaneResolutionUnit:
            text = Lookup({{1, "None"}, {2, "inches"}, {3, "cm"}, {4, "mm"}, {5, "um"}}, n);
            return true;
        case etColorSpace:
            text = Lookup({{1, "sRGB"},
                           {2, "Adobe RGB"},
                           {65533, "Wide Gamut RGB"},
                           {65534, "ICC Profile"},
                           {65535, "Uncalibrated"}},
                          n);
            return true;
        case etExposureProgram:
            text = Lookup({{0, "Not Defined"},
                           {1, "Manual"},
                           {2, "Program AE"},
                           {3, "Aperture-priority AE"},
                           {4, "Shutter speed priority AE"},
                           {5, "Creative (Slow speed)"},
                           {6, "Action (High speed)"},
                           {7, "Portrait"},
                           {8, "Landscape"},
                           {9, "Bulb"}},
                          n);
            return true;
        case etSensitivityType:
            text = Lookup(
                {{0, "Unknown"},
                 {1, "Standard Output Sensitivity"},
                 {2, "Recommended Exposure Index"},
                 {3, "ISO Speed"},
                 {4, "Standard Output Sensitivity and Recommended Exposure Index"},
                 {5, "Standard Output Sensitivity and ISO Speed"},
                 {6, "Recommended Exposure Index and ISO Speed"},
                 {7, "Standard Output Sensitivity, Recommended Exposure Index and ISO Speed"}},
                n);
            return true;
        case etMeteringMode:
            text = Lookup({{0, "Unknown"},
                           {1, "Average"},
                           {2, "Center-weighted average"},
                           {3, "Spot"},
                           {4, "Multi-spot"},
                           {5, "Multi-segment"},
                           {6, "Partial"},
                           {255, "Other"}},
                          n);
            return true;
        case etLightSource:
            text = Lookup({{0, "Unknown"},
                           {1, "Daylight"},
                           {2, "Fluorescent"},
                           {3, "Tungsten (Incandescent)"},
                           {4, "Flash"},
                           {9, "Fine Weather"},
                           {10, "Cloudy"},
                           {11, "Shade"},
                           {12, "Daylight Fluorescent"},
                           {13, "Day White Fluorescent"},
                           {14, "Cool White Fluorescent"},
                           {15, "White Fluorescent"},
                           {16, "Warm White Fluorescent"},
                           {17, "Standard Light A"},
                           {18, "Standard Light B"},
                           {19, "Standard Light C"},
                           {20, "D55"},
                           {21, "D65"},
                           {22, "D75"},
                           {23, "D50"},
                           {24, "ISO Studio Tungsten"},
                           {255, "Other"}},
                          n);
            return true;
        case etFlash:
            text = FlashText(n);
            return true;
        case etSensingMethod:
            text = Lookup({{1, "Monochrome area"},
                           {2, "One-chip color area"},
                           {3, "Two-chip color area"},
                           {4, "Three-chip color area"},
                           {5, "Color sequential area"},
                           {6, "Monochrome linear"},
                           {7, "Trilinear"},
                           {8, "Color sequential linear"}},
                          n);
            return true;
        // Stored as a single UNDEFINED byte, which ReadUndefinedField puts into the number: a byte
        // of 3 becomes "Digital Camera".
        case etFileSource:
            text = Lookup(
                {{1, "Film Scanner"}, {2, "Reflection Print Scanner"}, {3, "Digital Camera"}}, n);
            return true;
        case etExposureMode:
            text = Lookup({{0, "Auto"}, {1, "Manual"}, {2, "Auto bracket"}}, n);
            return true;
        case etWhiteBalance:
            text = Lookup({{0, "Auto"}, {1, "Manual"}}, n);
            return true;
        case etSceneCaptureType:
            text = Lookup(
                {{0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night"}, {4, "Other"}},
                n);
            return true;
        case etGainControl:
            text = Lookup({{0, "None"},
                           {1, "Low gain up"},
                           {2, "High gain up"},
                           {3, "Low gain down"},
                           {4, "High gain down"}},
                          n);
            return true;
        case etContrast:
        case etSaturation:
        case etSharpness:
            text = Lookup({{0, "Normal"}, {1, "Low"}, {2, "High"}}, n);
            return true;
        case etCompositeImage:
            text = Lookup({{0, "unknown"},
                           {1, "non-composite image"},
                           {2, "General composite image"},
                           {3, "Composite image captured when shooting"}},
                          n);
            return true;
        default:
            return false;
    }
}

std::string NonFiniteText(double value) {
    // NaN has to be tested first: it compares false with everything, so the next line alone would
    // call it "INF".
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Restores a stream position when it goes out of scope, also on an exception.
class TPositionGuard {
public:
    explicit TPositionGuard(TStream& stream) : stream_(stream), pos_(stream.GetPosition()) {}
    ~TPositionGuard() { stream_.SetPosition(pos_); }
    TPositionGuard(const TPositionGuard&) = delete;
    TPositionGuard& operator=(const TPositionGuard&) = delete;

private:
    // Held by reference, so the stream must outlive the guard.
    TStream& stream_;
    int64_t pos_;
};

// Bytes of one value of a field type (1 for unknown types).
int64_t TypeSize(uint16_t type) {
    // FollowPointerTag multiplies an entry's count by this size to get a block length in bytes,
    // since a directory entry counts values and not bytes.
    switch (type) {
        case eftShort:
        case eftSShort: return 2;
        case eftLong:
        case eftSLong:
        case eftFloat: return 4;
        case eftRational:
        case eftSRational:
        case eftDouble: return 8;
        default: return 1;
    }
}

// count bytes from the position, at most what the stream still holds.
std::string ReadAvailable(TStream& stream, uint32_t count) {
    std::string bytes;
    // The count comes from the file and may be damaged. Taking the smaller of the two keeps a
    // count such as 0xFFFFFFFF from asking for more than the stream has left.
    const int64_t left = stream.Remaining();
    ReadRawText(stream, bytes, static_cast<uint32_t>(std::min<int64_t>(count, left)));
    return bytes;
}

}  // namespace

// Shortest form with up to 15 significant digits: 48.0 gives "48" and 51.5 gives "51.5". Used for
// the parts of GPS coordinates and times, where rounding to fixed decimals would lose precision.
std::string ExifFloatText(double value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    // Zero is answered before printing because a negative zero would come out as "-0".
    if (value == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    const size_t e = s.find('e');
    if (e == std::string::npos) return s;
    // 1.5e-07 -> 1.5E-7
    std::string mantissa = s.substr(0, e);
    // %g switches to an exponent below 1e-4 and from 1e15 on, and writes it with a sign and at
    // least two digits. The sign is taken off here, and a plus is dropped: 1e+20 becomes "1E20".
    std::string exp = s.substr(e + 1);
    bool negative = false;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
        negative = exp[0] == '-';
        exp.erase(0, 1);
    }
    // Drops leading zeros, "07" to "7". The limit of size - 1 keeps one digit even if the exponent
    // were all zeros.
    exp.erase(0, std::min(exp.find_first_not_of('0'), exp.size() - 1));
    return mantissa + "E" + (negative ? "-" : "") + exp;
}

// Rounds to the given number of decimals and drops trailing zeros. The rounding works on decimal
// digits in text, halves away from zero, so it follows the 15 printed digits rather than the
// binary value behind them. With one decimal, 2.8284 has K = 28 and gives "2.8"; with two
// decimals, 2.5 has K = 250 and gives "2.5". The decimals must not be negative.
std::string ExifFormatFloat(double value, int decimals) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    // 15 significant digits: d.dddddddddddddde[+-]x
    char buf[64];
    // fabs keeps the sign out of the text, so the positions used below are fixed: the first digit
    // at 0, the point at 1, fourteen more digits from 2 and the exponent after 'e'.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    const std::string s = buf;
    std::string digits = s.substr(0, 1) + s.substr(2, 14);
    const int exp10 = std::atoi(s.c_str() + s.find('e') + 1);
    // K = round(|value| * 10^decimals) as a decimal text.
    const int keep = exp10 + 1 + decimals;  // digits of K taken from the 15
    // The count of kept digits picks the case. For 2.5 and two decimals the exponent is 0 and
    // three digits are kept. For 0.005 the exponent is -3 and none is kept, yet the first digit,
    // 5, still rounds K up to 1.
    std::string k;
    if (keep >= 15) {
        // K is longer than the 15 known digits, so zeros fill the rest: 1e20 with two decimals
        // needs 23 digits and gets eight zeros.
        k = digits + std::string(static_cast<size_t>(keep - 15), '0');
    } else if (keep < 0) {
        // Here K is below 0.1 before rounding, so it can't reach 1.
        k = "0";
    } else {
        k = digits.substr(0, static_cast<size_t>(keep));
        if (digits[static_cast<size_t>(keep)] >= '5') {
            // Adds one in text form. Trailing nines turn to zeros and the digit before them goes
            // up; if there is none, a new 1 goes in front. With two decimals, 9.996 keeps "999",
            // the next digit is 6, and K becomes "1000", which prints as "10".
            int i = static_cast<int>(k.size()) - 1;
            while (i >= 0 && k[static_cast<size_t>(i)] == '9') k[static_cast<size_t>(i--)] = '0';
            if (i < 0)
                k.insert(k.begin(), '1');
            else
                ++k[static_cast<size_t>(i)];
        }
        // No digit was kept and none was carried in; the steps below need at least one character.
        if (k.empty()) k.push_back('0');
    }
    // Reduces the run of zeros that a zero value produces to a single "0".
    k.erase(0, std::min(k.find_first_not_of('0'), k.size() - 1));
    // Leaves before the sign is added, so a small negative value such as -0.001 with two decimals
    // gives "0" and not "-0".
    if (k == "0") return "0";
    // Pads with zeros so that at least one digit stands before the point: K = "1" with two
    // decimals becomes "001" and prints as "0.01".
    if (k.size() <= static_cast<size_t>(decimals))
        k.insert(0, static_cast<size_t>(decimals) + 1 - k.size(), '0');
    std::string intPart = k.substr(0, k.size() - static_cast<size_t>(decimals));
    std::string frac = k.substr(k.size() - static_cast<size_t>(decimals));
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    std::string out = value < 0 ? "-" : "";
    out += intPart;
    if (!frac.empty()) out += "." + frac;
    return out;
}

// The returned references are dropped on purpose: the calls matter because they build the static
// tables before the walk starts. Repeating them costs next to nothing, since each table is built
// once.
void TExif::BuildTagTables() {
    ExifTagNames();
    GpsTagNames();
    MakerNoteTagNames();
    PanasonicRawTagNames();
}

// Returns a reference to a static string, which is empty for a tag without a name, so callers need
// no null check and the text outlives the call. Kinds without a case of their own use the main
// table.
const std::string& TExif::GetTagName(uint16_t tag, TExifDirKind kind) {
    static const std::string kUnnamed;
    const TTagTable* table = &ExifTagNames();
    switch (kind) {
        case edkGps:
            table = &GpsTagNames();
            break;
        case edkMakerNote:
            table = &MakerNoteTagNames();
            break;
        case edkPanasonicRaw:
            table = &PanasonicRawTagNames();
            break;
        default:
            break;
    }
    auto it = table->find(tag);
    return it == table->end() ? kUnnamed : it->second;
}

// Depends on BigEndian, which ReadHeader sets from the byte order mark. Multi-byte numbers in this
// class go through this method or ReadExifDWord, so one flag covers the whole block.
uint16_t TExif::ReadExifWord(TStream& stream) {
    return BigEndian ? stream.ReadUInt16BE() : stream.ReadUInt16LE();
}

uint32_t TExif::ReadExifDWord(TStream& stream) {
    return BigEndian ? stream.ReadUInt32BE() : stream.ReadUInt32LE();
}

// Reads the eight header bytes: two for the byte order, two for the magic and four for the first
// directory's offset. BigEndian must be set before the magic is read, as the magic is stored in
// that order too. The offset is filled in even when the magic is then refused, so it counts for
// something only after a true result.
bool TExif::ReadHeader(TStream& stream, uint32_t& firstDirOffset) {
    char mark[2];
    if (stream.Read(mark, 2) != 2) return false;
    if (mark[0] == 'I' && mark[1] == 'I')
        BigEndian = false;
    else if (mark[0] == 'M' && mark[1] == 'M')
        BigEndian = true;
    else
        return false;
    const uint16_t magic = ReadExifWord(stream);
    firstDirOffset = ReadExifDWord(stream);
    // An AltMagic of 0 means that no second magic is accepted; without that test a header with a
    // magic of 0 would pass.
    if (magic != kTiffMagic && (AltMagic == 0 || magic != AltMagic)) return false;
    // Offsets count from the byte order mark, so a value under 8 would place the directory inside
    // the header itself.
    return firstDirOffset >= 8;
}

// Starts at the stream's current position, which becomes the base for the offsets in the block; a
// caller must place the stream on the byte order mark. A refused header ends the load with no
// values added by it.
void TExif::LoadFromStream(TStream& stream) {
    BuildTagTables();
    ResetWalk();
    BaseOffset = stream.GetPosition();
    uint32_t offset = 0;
    if (!ReadHeader(stream, offset)) return;
    stream.SetPosition(BaseOffset + offset);
    // The choice follows AltMagic as set on the object before the load, not the magic found in the
    // header.
    const TExifDirKind firstKind = AltMagic == kPanasonicRawMagic ? edkPanasonicRaw : FirstDirKind;
    if (!ReadDirectory(stream, firstKind, 0)) return;
    // Works because ReadDirectory leaves the stream just behind the last entry, where the link to
    // the next directory stands.
    const uint32_t next = ReadExifDWord(stream);
    // A link of 0 ends the chain, and one past the end of the stream is ignored. The second
    // directory is read with FirstDirKind even after a Panasonic raw first one, and its own link
    // isn't followed.
    if (next > 0 && BaseOffset + next < stream.GetSize()) {
        stream.SetPosition(BaseOffset + next);
        ReadDirectory(stream, FirstDirKind, 0);
    }
}

// Reads the directory at the current position. On true the stream stands behind the last entry, at
// the link to the next directory; on false the entries were not read and the position is of no
// use. LoadFromStream relies on both.
bool TExif::ReadDirectory(TStream& stream, TExifDirKind kind, int depth) {
    const int64_t dirPos = stream.GetPosition();
    if (depth > kMaxDirDepth) return false;
    // Directories are remembered by absolute stream position, so a pointer back to one already
    // read ends here instead of looping or adding its values twice. The depth limit bounds chains
    // of directories that are all different.
    if (std::find(visitedDirs_.begin(), visitedDirs_.end(), dirPos) != visitedDirs_.end())
        return false;
    visitedDirs_.push_back(dirPos);

    const uint16_t count = ReadExifWord(stream);
    // An empty directory is still valid: the link follows the count at once, so the position is
    // already right.
    if (count == 0) return true;
    if (count > kMaxDirEntries) return false;
    static const char* const kAxes[] = {"gpslatitude", "gpslongitude"};
    // A coordinate kept from an earlier block already carries its reference.
    bool hadAxis[2] = {false, false};
    if (kind == edkGps)
        for (int a = 0; a < 2; ++a) hadAxis[a] = Values.ContainsKey(kAxes[a]);
    for (uint16_t i = 0; i < count; ++i) {
        const int64_t entryPos = stream.GetPosition();
        ReadEntry(stream, kind, depth);
        // An entry takes 12 bytes: tag 2, type 2, count 4 and field 4. Seeking from the entry's
        // start keeps the walk in step wherever ReadEntry left the stream.
        stream.SetPosition(entryPos + 12);
    }

    // The reference letter is an entry of its own, so the two are joined only after the loop, when
    // both have been read in whatever order they came. A latitude of 48 deg 51' 30" with the
    // reference N becomes 48 deg 51' 30" N. Without a reference the coordinate stays as it is.
    if (kind == edkGps) {
        for (int a = 0; a < 2; ++a) {
            std::string coord, ref;
            if (!hadAxis[a] && Values.TryGetValue(kAxes[a], coord) &&
                Values.TryGetValue(std::string(kAxes[a]) + "ref", ref))
                Values.SetValue(kAxes[a], coord + " " + ref);
        }
    }
    return true;
}

// One directory entry as read: its tag, field type and count, and its value as text, as a
// number (offsets, counts, enumerations) and as a rational.
struct TExif::TEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    // Stays empty unless a field reader fills it; an UNDEFINED block of more than four bytes, for
    // one, sets only the number.
    std::string value;
    uint32_t number = 0;
    // Kept unrounded beside the two-decimal text, because MainValueText raises a base to this
    // power and needs the full precision.
    double rational = 0.0;
};

// Decodes one entry and decides where it goes: to a value, to the embedded preview range or to a
// nested block. The early returns matter, since an entry used as a pointer or a range must not be
// added as a named value too.
void TExif::ReadEntry(TStream& stream, TExifDirKind kind, int depth) {
    TEntry entry;
    entry.tag = ReadExifWord(stream);
    entry.type = ReadExifWord(stream);
    entry.count = ReadExifDWord(stream);
    // The position behind the four-byte field, noted now because reading the value may jump to an
    // offset far away.
    const int64_t afterField = stream.GetPosition() + 4;
    // XMP stored as BYTE values holds the offset of its block.
    if (entry.tag == etXmp && entry.type == eftByte) entry.type = eftLong;
    ReadFieldValue(stream, kind, entry);
    stream.SetPosition(afterField);

    // These directories have their own tag numbering, so they leave before the tests below, which
    // compare with main directory numbers.
    if (kind == edkMakerNote || kind == edkGps) {
        AddValue(GetTagName(entry.tag, kind), entry.value);
        return;
    }
    // Main and Panasonic raw directories.
    if (kind == edkPanasonicRaw && entry.tag == ptJpgFromRaw) {
        TakeEmbeddedRange(stream, entry);
        return;
    }
    // Comes ahead of the value texts: for pointer tags the number is a place in the stream and not
    // something to show.
    if (FollowPointerTag(stream, entry, depth)) return;
    if (kind == edkMain) {
        if (TakeThumbnailTag(entry)) return;
        MainValueText(entry);
    }
    // Outside the branch above so that Panasonic raw directories get the text as well. An
    // orientation of 6 becomes "Rotate 90 CW"; an unlisted number becomes an empty text.
    if (entry.tag == etOrientation) entry.value = OrientationText(entry.number);
    AddValue(GetTagName(entry.tag, kind), entry.value);
}

// Fills the parts of the entry that its type provides. It may leave the stream anywhere, as
// offsets are followed here; ReadEntry seeks back afterwards.
inline void TExif::ReadFieldValue(TStream& stream, TExifDirKind kind, TEntry& entry) {
    switch (entry.type) {
        case eftByte:
            entry.number = stream.ReadByte();
            entry.value = std::to_string(entry.number);
            break;
        case eftAscii:
        case eftUtf8:
            entry.value = ReadTextField(stream, entry);
            break;
        case eftShort:
            entry.number = ReadExifWord(stream);
            entry.value = std::to_string(entry.number);
            break;
        case eftLong:
            entry.number = ReadExifDWord(stream);
            entry.value = std::to_string(entry.number);
            break;
        case eftSLong:
            entry.value = std::to_string(static_cast<int32_t>(ReadExifDWord(stream)));
            break;
        case eftRational:
            ReadRationalField(stream, kind, entry);
            break;
        case eftSRational: {
            // Eight bytes don't fit the field, so it holds an offset. Both halves are signed,
            // hence the casts before the conversion to double. A denominator of 0 gives infinity
            // or NaN in floating point, which ExifFormatFloat writes as "INF", "-INF" or "NAN".
            const uint32_t offset = ReadExifDWord(stream);
            stream.SetPosition(BaseOffset + offset);
            const double num = static_cast<int32_t>(ReadExifDWord(stream));
            const double den = static_cast<int32_t>(ReadExifDWord(stream));
            entry.rational = num / den;
            entry.value = ExifFormatFloat(entry.rational, 2);
            break;
        }
        case eftUndefined:
            ReadUndefinedField(stream, kind, entry);
            break;
        default:
            break;
    }
}

// Up to four bytes stand in the field itself, longer texts at the offset it holds.
inline std::string TExif::ReadTextField(TStream& stream, const TEntry& entry) {
    std::string bytes;
    if (entry.count <= 4) {
        bytes = ReadAvailable(stream, entry.count);
    } else {
        const uint32_t offset = ReadExifDWord(stream);
        stream.SetPosition(BaseOffset + offset);
        bytes = ReadAvailable(stream, entry.count);
    }
    return entry.type == eftAscii ? AsciiToUtf8(bytes) : SanitizeUtf8(bytes);
}

// A rational at the offset the field holds; the GPS coordinates and time stamp are three.
inline void TExif::ReadRationalField(TStream& stream, TExifDirKind kind, TEntry& entry) {
    const uint32_t offset = ReadExifDWord(stream);
    stream.SetPosition(BaseOffset + offset);
    // Each call reads the following eight bytes as an unsigned numerator and denominator, so
    // repeated calls walk through consecutive rationals.
    auto next = [&] {
        const double num = ReadExifDWord(stream);
        const double den = ReadExifDWord(stream);
        return num / den;
    };
    // With any other count the tag is treated as a single rational, rather than reading past what
    // the entry declares.
    const bool gps = kind == edkGps && entry.count == 3;
    if (gps && (entry.tag == gtLatitude || entry.tag == gtLongitude)) {
        // Separate declarations fix the order of the reads. Calls placed together in the text
        // expression below could run in any order and swap degrees, minutes and seconds.
        const double d = next(), m = next(), s = next();
        entry.value = ExifFloatText(d) + " deg " + ExifFloatText(m) + "' " + ExifFloatText(s) + "\"";
    } else if (gps && entry.tag == gtTimeStamp) {
        const double h = next(), m = next(), s = next();
        entry.value = ExifFloatText(h) + ":" + ExifFloatText(m) + ":" + ExifFloatText(s);
    } else {
        // Only the first rational is used. A pair of 28 and 10 gives "2.8".
        entry.rational = next();
        entry.value = ExifFormatFloat(entry.rational, 2);
    }
}

// Longer blocks give their offset; the version tags are short texts, other short values
// their first byte.
inline void TExif::ReadUndefinedField(TStream& stream, TExifDirKind kind, TEntry& entry) {
    // More than four bytes can't stand in the field, so it holds an offset, which goes to the
    // number for FollowPointerTag or TakeEmbeddedRange to use. A count of 0 leaves the entry
    // untouched.
    if (entry.count > 4) {
        entry.number = ReadExifDWord(stream);
    } else if (entry.tag == etExifVersion || entry.tag == etFlashpixVersion ||
               (entry.tag == ptRawVersion && kind == edkPanasonicRaw)) {
        entry.value = AsciiToUtf8(ReadAvailable(stream, entry.count));
    } else if (entry.count > 0) {
        entry.number = stream.ReadByte();
    }
}

// The preview of a Panasonic raw file, when it lies within the stream.
inline void TExif::TakeEmbeddedRange(TStream& stream, const TEntry& entry) {
    const int64_t size = stream.GetSize();
    const int64_t target = BaseOffset + entry.number;
    // Subtracting instead of adding the count to the target compares it with the room that is
    // left: with a size of 1000 and a target of 900, a count of 100 fits and 101 doesn't. A range
    // that fails leaves the earlier one in place.
    if (entry.number > 0 && target < size && entry.count <= size - target) {
        EmbeddedOffset = target;
        EmbeddedLength = entry.count;
    }
}

// Returns true when the tag is a pointer, whether or not its target could be read, so ReadEntry
// adds no value for it. The first switch sorts out the other tags before an offset is computed
// from the number.
inline bool TExif::FollowPointerTag(TStream& stream, const TEntry& entry, int depth) {
    switch (entry.tag) {
        case etExifDirectory:
        case etGpsDirectory:
        case etXmp:
        case etIptc:
        case etMakerNote:
            break;
        default:
            return false;
    }
    const int64_t target = BaseOffset + entry.number;
    // A target past the end is dropped quietly; the rest of the directory is still read.
    if (target >= stream.GetSize()) return true;
    TPositionGuard guard(stream);
    switch (entry.tag) {
        case etExifDirectory:
        case etGpsDirectory:
            stream.SetPosition(target);
            // Sub-directories share this object's values and visited list, and depth + 1 lets
            // ReadDirectory stop a nesting that goes too far.
            ReadDirectory(stream, entry.tag == etExifDirectory ? edkMain : edkGps, depth + 1);
            break;
        case etXmp:
            LoadEmbeddedXmp(stream, target, entry.count);
            break;
        case etIptc:
            // Writers store the block as BYTE, UNDEFINED or LONG values.
            LoadEmbeddedIptc(stream, target, static_cast<int64_t>(entry.count) * TypeSize(entry.type));
            break;
        // Just the maker note can get here, as the first switch let five tags through and the
        // other four have cases above.
        default:
            stream.SetPosition(target);
            ReadMakerNote(stream, entry.count);
            break;
    }
    return true;
}

// Offset and length come as two separate entries and are stored one at a time. The offset is
// turned into a stream position by adding BaseOffset. True keeps both tags out of the named
// values.
inline bool TExif::TakeThumbnailTag(const TEntry& entry) {
    if (entry.tag == etThumbnailOffset) {
        EmbeddedOffset = BaseOffset + entry.number;
        return true;
    }
    if (entry.tag == etThumbnailLength) {
        EmbeddedLength = entry.number;
        return true;
    }
    return false;
}

// Enumerations as their texts, and the APEX values as a shutter speed and an f-number.
inline void TExif::MainValueText(TEntry& entry) {
    std::string text;
    if (EnumeratedText(entry.tag, entry.number, text)) {
        entry.value = text;
    } else if (entry.tag == etShutterSpeedValue) {
        // The stored value is a power of two: 7 gives 2^7 = 128 and the text "1/128".
        const double speed = std::nearbyint(std::pow(2.0, entry.rational));
        // The bound lies just under the largest int64_t, about 9.22e18; converting a larger or
        // infinite double would be undefined behaviour. Such a value is shown as empty.
        if (std::isfinite(speed) && std::fabs(speed) < 9.0e18)
            entry.value = "1/" + std::to_string(static_cast<int64_t>(speed));
        else
            entry.value.clear();
    } else if (entry.tag == etApertureValue) {
        // The f-number is the square root of 2 raised to the stored value: 3 gives 2.828 and the
        // text "2.8". It starts from the unrounded rational, not from the text ReadRationalField
        // made.
        entry.value = ExifFormatFloat(std::pow(std::sqrt(2.0), entry.rational), 1);
    }
}

// Depends on the make value having been read already. That holds when entries are in ascending tag
// order, as Make (0x010F) comes before the pointer to the Exif directory (0x8769) that leads here.
void TExif::ReadMakerNote(TStream& stream, uint32_t /*count*/) {
    if (!StartsTextAscii("nikon", GetValue("make"))) return;
    // What follows these ten bytes is read as a block with a header of its own, so the note has
    // its own byte order, and its offsets count from there and not from the outer BaseOffset.
    SkipBytes(stream, 10);
    TMakerNote* note = GetOrAddChild<TMakerNote>(cpMakerNote);
    // Must be set before the load, as it decides which name table the note's tags are looked up
    // in.
    note->FirstDirKind = edkMakerNote;
    note->BaseOffset = stream.GetPosition();
    note->LoadFromStream(stream);
}

// The block is copied to a stream of its own, so the XMP reader sees this block and nothing behind
// it. An empty block returns first and creates no child.
void TExif::LoadEmbeddedXmp(TStream& stream, int64_t pos, uint32_t count) {
    if (count == 0) return;
    stream.SetPosition(pos);
    TMemoryStream block;
    block.CopyFrom(stream, count);
    // The copy leaves the position behind the written bytes, so it goes back to the start before
    // the child reads.
    block.SetPosition(0);
    GetOrAddChild<TXmp>(cpXmp)->LoadFromStream(block);
}

// Same steps as for XMP, but the length is 64-bit because it is a count already multiplied by the
// size of a value.
void TExif::LoadEmbeddedIptc(TStream& stream, int64_t pos, int64_t count) {
    if (count == 0) return;
    stream.SetPosition(pos);
    TMemoryStream block;
    block.CopyFrom(stream, count);
    block.SetPosition(0);
    GetOrAddChild<TIptc>(cpIptc)->LoadFromStream(block);
}

}  // namespace morv
