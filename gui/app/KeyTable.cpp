/*
 * Translates shortcuts between Qt key values and the 16-bit codes, in both directions. Letters,
 * digits and function keys are computed from their offset in a contiguous range; the rest are
 * found by a linear search in two constant tables, one of them for the keypad. ShortcutOfKey packs
 * a key press into a code, KeySequenceOfShortcut unpacks it, and ShortcutText prints the unpacked
 * sequence. No state is kept, and 0 stands for "no code" or "no key" throughout.
 */
#include "KeyTable.h"

#include <array>
#include <utility>

namespace morv {

namespace {

// Several Qt keys may share one VirtualKey, so lookups by VirtualKey depend on the row order.
struct TKeyRow {
    int QtKey;
    uint8_t VirtualKey;
};

// Keys outside the letter, digit and function-key ranges. The first row of a virtual key
// is the one it maps back to.
constexpr TKeyRow kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},       {Qt::Key_Backtab, 0x09},    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Pause, 0x13},     {Qt::Key_Escape, 0x1B},     {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},        {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},      {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},      {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},     {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},
    // Punctuation by its key on the US layout, unshifted character first.
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA},     {Qt::Key_Equal, 0xBB},      {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},     {Qt::Key_Less, 0xBC},      {Qt::Key_Minus, 0xBD},      {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},    {Qt::Key_Greater, 0xBE},   {Qt::Key_Slash, 0xBF},      {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC},       {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteDbl, 0xDE},
    // Shifted digits on the US layout are their digit keys.
    {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},         {Qt::Key_NumberSign, '3'},  {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},  {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},  {Qt::Key_ParenRight, '0'},
};

// The keypad's own keys (the keypad modifier set), besides its digits.
constexpr TKeyRow kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B}, {Qt::Key_Minus, 0x6D}, {Qt::Key_Period, 0x6E},
    {Qt::Key_Comma, 0x6E},    {Qt::Key_Slash, 0x6F}, {Qt::Key_Enter, 0x0D},
};

}  // namespace

uint8_t VirtualKeyOfQtKey(int k, bool keypad) {
    if (keypad) {
        // Keypad digits have codes of their own: Key_5 gives 0x65 here but 0x35 from the main row.
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uint8_t>(0x60 + (k - Qt::Key_0));
        for (const TKeyRow& r : kKeypadKeys)
            if (r.QtKey == k) return r.VirtualKey;
        // Keypad navigation keys (with Num Lock off) are the ordinary keys.
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<uint8_t>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uint8_t>('0' + (k - Qt::Key_0));
    // F5 is four past F1, so it gives 0x74.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<uint8_t>(0x70 + (k - Qt::Key_F1));
    for (const TKeyRow& r : kKeys)
        if (r.QtKey == k) return r.VirtualKey;
    return 0;
}

// The result may have Qt::KeypadModifier or'ed in, so it is not always a bare Qt::Key to compare
// against.
int QtKeyOfVirtualKey(uint8_t vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
    if (vk >= 0x60 && vk <= 0x69) return (Qt::Key_0 + (vk - 0x60)) | Qt::KeypadModifier;
    // 0x0D stands in both tables; skipping it here lets it come back as the main Return key. 0x6E
    // comes back as the keypad period, whose row precedes the comma's.
    for (const TKeyRow& r : kKeypadKeys)
        if (r.VirtualKey == vk && vk != 0x0D) return r.QtKey | Qt::KeypadModifier;
    for (const TKeyRow& r : kKeys)
        if (r.VirtualKey == vk && !(vk >= '0' && vk <= '9')) return r.QtKey;
    return 0;
}

uint16_t ShortcutModifiersOf(Qt::KeyboardModifiers m) {
    uint16_t code = 0;
    if (m & Qt::ShiftModifier) code |= kShortcutShift;
    if (m & Qt::ControlModifier) code |= kShortcutCtrl;
    if (m & Qt::AltModifier) code |= kShortcutAlt;
    if (m & Qt::MetaModifier) code |= kShortcutMeta;
    return code;
}

uint16_t ShortcutOfKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    const uint8_t vk = VirtualKeyOfQtKey(qtKey, modifiers & Qt::KeypadModifier);
    if (vk == 0) return 0;
    // The key in the low byte and the modifiers in bits 12 to 15 cannot overlap: Ctrl+F5 is 0x4000
    // | 0x74 = 0x4074. Shift with the ';' key arrives as Key_Colon on a US layout and gives
    // 0x20BA.
    return static_cast<uint16_t>(vk | ShortcutModifiersOf(modifiers));
}

QKeySequence KeySequenceOfShortcut(uint16_t code) {
    const int key = QtKeyOfVirtualKey(static_cast<uint8_t>(code & 0xFF));
    // A code with modifiers but no key, such as 0x4000, also gives an empty sequence.
    if (code == 0 || key == 0) return {};
    int m = 0;
    if (code & kShortcutShift) m |= Qt::ShiftModifier;
    if (code & kShortcutCtrl) m |= Qt::ControlModifier;
    if (code & kShortcutAlt) m |= Qt::AltModifier;
    if (code & kShortcutMeta) m |= Qt::MetaModifier;
    return QKeySequence(key | m);
}

std::string ShortcutText(uint16_t code) {
    return KeySequenceOfShortcut(code).toString(QKeySequence::PortableText).toStdString();
}

}  // namespace morv
