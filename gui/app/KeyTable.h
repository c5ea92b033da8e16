#pragma once
// Keyboard shortcut codes: 16 bits, the key's Windows virtual-key code in the low byte, plus
// 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt and 0x1000 Meta; 0 is none. config.json holds
// these codes, so a file written by a Windows build means the same keys here.
//
// The one table between the toolkit's keys and the codes. It knows letters, digits,
// F1-F24, the navigation and editing keys and the keypad; punctuation maps by its key on
// the US layout (so ':' is the key of ';'). Any other key has no code.
#include <QKeySequence>
#include <cstdint>
#include <string>

namespace morv {

inline constexpr uint16_t kShortcutShift = 0x2000;
inline constexpr uint16_t kShortcutCtrl = 0x4000;
inline constexpr uint16_t kShortcutAlt = 0x8000;
inline constexpr uint16_t kShortcutMeta = 0x1000;
inline constexpr uint16_t kShortcutModifiers = kShortcutShift | kShortcutCtrl | kShortcutAlt | kShortcutMeta;

// The virtual-key code of a toolkit key (Qt::Key); keypad tells a keypad key (the
// keypad modifier of the key event). 0 when the table does not know it.
uint8_t VirtualKeyOfQtKey(int qtKey, bool keypad);
// The toolkit key of a virtual-key code, with the keypad modifier for keypad keys; 0 when
// the table does not know it.
int QtKeyOfVirtualKey(uint8_t virtualKey);
// The modifier bits of toolkit modifiers (the keypad modifier is not one).
uint16_t ShortcutModifiersOf(Qt::KeyboardModifiers modifiers);
// A key press as a code; 0 when the key is not in the table.
uint16_t ShortcutOfKey(int qtKey, Qt::KeyboardModifiers modifiers);
// The key sequence of a code (empty for 0 and for an unknown key).
QKeySequence KeySequenceOfShortcut(uint16_t code);
// The text of a code: the toolkit's portable text ("Ctrl+F5"); empty for 0.
std::string ShortcutText(uint16_t code);

}  // namespace morv
