/*
 * Edits one shortcut held as a 16-bit code, with the key in the low byte and modifier flags beside
 * it. Key presses, check box clicks and the Clear and Default buttons all end in SetShortcut,
 * which stores the code and makes the controls show it. A key press takes its modifiers from the
 * boxes, and a box click keeps the key. DefaultShortcut has to be set beforehand, or Default does
 * the same as Clear. Cancel does not restore Shortcut, so the caller must look at the dialog's
 * result before using it.
 */
#include "KeyboardShortcutU.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "KeyTable.h"
#include "PromptService.h"
#include "QtText.h"

namespace morv {

TfrmKeyboardShortcut::TfrmKeyboardShortcut(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmKeyboardShortcut"));
    setWindowTitle(UIQ("keyboardshortcutu.caption", "Keyboard Shortcut"));
    auto* v = new QVBoxLayout(this);
    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    v->addWidget(lblDescription);
    auto* modifiers = new QHBoxLayout();
    auto box = [&](const char* name, const char* unit, const char* caption) {
        auto* c = new QCheckBox(UIQ(std::string("keyboardshortcutu.") + unit, caption), this);
        c->setObjectName(QString::fromLatin1(name));
        modifiers->addWidget(c);
        // The clicked signal is not emitted by setChecked, so SetShortcut can update the boxes
        // without calling back here.
        connect(c, &QCheckBox::clicked, this, [this] { ShiftCheckBoxClick(); });
        return c;
    };
    chkCtrl = box("chkCtrl", "chkctrl", "Ctrl");
    chkAlt = box("chkAlt", "chkalt", "Alt");
    chkOption = box("chkOption", "chkoption", "Option");
    chkCommand = box("chkCommand", "chkcommand", "Command");
    chkShift = box("chkShift", "chkshift", "Shift");
    modifiers->addStretch(1);
    v->addLayout(modifiers);
    auto* keyRow = new QHBoxLayout();
    Label1 = new QLabel(UIQ("keyboardshortcutu.label1", "Key:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtKey = new QLineEdit(this);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setAlignment(Qt::AlignCenter);
    edtKey->setPlaceholderText(UIQ("keyboardshortcutu.edtkey.texthint", "Press key"));
    edtKey->setReadOnly(true);
    // The edit is read-only and takes no typed text; the filter sees its key presses first and
    // turns them into a shortcut.
    edtKey->installEventFilter(this);
    Label1->setBuddy(edtKey);
    btnClear = new QPushButton(UIQ("keyboardshortcutu.btnclear", "Clear"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setAutoDefault(false);
    btnDefault = new QPushButton(UIQ("keyboardshortcutu.btndefault", "Default"), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnDefault->setAutoDefault(false);
    keyRow->addWidget(Label1);
    keyRow->addWidget(edtKey, 1);
    keyRow->addWidget(btnClear);
    keyRow->addWidget(btnDefault);
    v->addLayout(keyRow);
    TAppGuiHelper::AddOkCancelRow(*this, *v, "keyboardshortcutu", btnOK, btnCancel);
    connect(btnClear, &QPushButton::clicked, this, [this] { SetShortcut(0); });
    // DefaultShortcut is read at the click, so it may be set after construction.
    connect(btnDefault, &QPushButton::clicked, this, [this] { SetShortcut(DefaultShortcut); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // This platform has no separate Option and Command keys.
    chkOption->setVisible(false);
    chkCommand->setVisible(false);
    resize(420, 150);
}

void TfrmKeyboardShortcut::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Centring again then would move a window the user has placed.
    if (event->spontaneous()) return;
    TAppGuiHelper::AdjustButtons(*this);
    TAppGuiHelper::CentreOnOwner(*this);
    edtKey->setFocus();
}

void TfrmKeyboardShortcut::SetDescription(const std::string& text) { lblDescription->setText(ToQ(text)); }

void TfrmKeyboardShortcut::SetShortcut(uint16_t code) {
    Shortcut = code;
    setting_ = true;
    // Just the key byte is turned into text, because the boxes show the modifiers.
    edtKey->setText(ToQ(ShortcutText(static_cast<uint16_t>(code & 0xFF))));
    chkCtrl->setChecked(code & kShortcutCtrl);
    chkAlt->setChecked(code & kShortcutAlt);
    // Option mirrors the Alt flag, and CheckedModifiers reads the Alt box alone, so this hidden
    // box has no effect on the code.
    chkOption->setChecked(code & kShortcutAlt);
    chkCommand->setChecked(code & kShortcutMeta);
    chkShift->setChecked(code & kShortcutShift);
    setting_ = false;
}

uint16_t TfrmKeyboardShortcut::CheckedModifiers() const {
    uint16_t m = 0;
    if (chkCtrl->isChecked()) m |= kShortcutCtrl;
    if (chkAlt->isChecked()) m |= kShortcutAlt;
    if (chkCommand->isChecked()) m |= kShortcutMeta;
    if (chkShift->isChecked()) m |= kShortcutShift;
    return m;
}

bool TfrmKeyboardShortcut::edtKeyKeyDown(int qtKey, int modifiers) {
    if (qtKey == Qt::Key_Escape) return false;
    // The key alone; the modifiers come from the check boxes, not from the keys held.
    const uint8_t vk = VirtualKeyOfQtKey(qtKey, Qt::KeyboardModifiers(modifiers) & Qt::KeypadModifier);
    // A key without a code gives 0 and leaves the shortcut as it was, yet still counts as used.
    // With Ctrl ticked, a key byte of 0x41 gives kShortcutCtrl | 0x41, even if Shift is held down.
    if (vk != 0) SetShortcut(static_cast<uint16_t>(vk | CheckedModifiers()));
    return true;
}

void TfrmKeyboardShortcut::ShiftCheckBoxClick() {
    if (setting_) return;
    // The mask keeps the key and drops the old modifiers. If no key is set yet, the code holds
    // modifiers alone until one is pressed.
    SetShortcut(static_cast<uint16_t>((Shortcut & 0xFF) | CheckedModifiers()));
}

bool TfrmKeyboardShortcut::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtKey && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape is let through for both event types, so that it can still close the dialog.
        if (key->key() == Qt::Key_Escape) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt send the key as a normal press instead of firing a
            // shortcut bound to it. That press then comes through this filter and is recorded.
            event->accept();
            return true;
        }
        // Tab and Return are used up here too, so in this edit they do not move the focus or press
        // OK.
        return edtKeyKeyDown(key->key(), static_cast<int>(key->modifiers()));
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace morv
