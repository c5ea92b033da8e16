/*
 * Edits one TBatchMethodCondition in a modal dialog that works in two modes. For a method, the
 * active box switches the other fields on and off; for a free-standing condition that box is
 * ticked and hidden, and OK waits for a pattern. Both entry points go through ExecuteCondition,
 * which copies the condition into the controls, runs the dialog and copies the values back only on
 * OK, so Cancel leaves the condition as it was. The two lists are tied to their enums by position,
 * and a program-wide hook announces a changed method condition.
 */
#include "BatchMethodConditionU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "BatchMethod.h"
#include "BatchMethodCondition.h"
#include "GuiHelper.h"
#include "PromptService.h"
#include "QtText.h"

namespace morv {

TfrmBatchMethodCondition::TfrmBatchMethodCondition(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmBatchMethodCondition"));
    setWindowTitle(UIQ("batchmethodconditionu.caption", "Condition"));
    TAppGuiHelper::SetHelpKeyword(*this, "batchmethod_condition");
    auto* v = new QVBoxLayout(this);
    lblInfo = new QLabel(UIQ("batchmethodconditionu.lblinfo",
                             "Any item not matching the condition below will be ignored. Comparison is case "
                             "insensitive. "),
                         this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    v->addWidget(lblInfo);
    chkActive = new QCheckBox(UIQ("batchmethodconditionu.chkactive", "Apply condition"), this);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    v->addWidget(chkActive);
    auto* form = new QFormLayout();
    v->addLayout(form);
    // Builds a list whose entry positions carry the meaning: ExecuteCondition casts between the
    // index and the enum value, while the translated texts are only for display.
    auto combo = [this](const char* name, const std::vector<std::string>& items) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        for (const auto& s : items) c->addItem(ToQ(s));
        c->setCurrentIndex(0);
        return c;
    };
    lblField = new QLabel(UIQ("batchmethodconditionu.lblfield", "Field:"), this);
    // The order has to follow TConditionField. Index 0 is the name and index 2 the extension, so
    // inserting an entry in the middle would shift the meaning of those after it.
    cbField = combo("cbField", {lang::txtname(), lang::txtnewname(), lang::txtextension(), lang::txtnewextension(),
                                lang::txtpath(), lang::txtpathandname(), lang::txtnewpathandname()});
    form->addRow(lblField, cbField);
    lblMatch = new QLabel(UIQ("batchmethodconditionu.lblmatch", "Match:"), this);
    // The same positional rule holds here against TConditionMatchType.
    cbMatch = combo("cbMatch", {lang::txtcontains(), lang::txtstartswith(), lang::txtendswith(), lang::txtequals(),
                                lang::txtregularexpression(), lang::txtlengthshorter(), lang::txtlengthlonger()});
    form->addRow(lblMatch, cbMatch);
    lblPattern = new QLabel(UIQ("batchmethodconditionu.lblpattern", "Pattern:"), this);
    edtPattern = new QLineEdit(this);
    edtPattern->setObjectName(QStringLiteral("edtPattern"));
    form->addRow(lblPattern, edtPattern);
    chkNotMatching = new QCheckBox(UIQ("batchmethodconditionu.chknotmatching", "Not matching"), this);
    chkNotMatching->setObjectName(QStringLiteral("chkNotMatching"));
    v->addWidget(chkNotMatching);
    TAppGuiHelper::AddOkCancelRow(*this, *v, "batchmethodconditionu", btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(chkActive, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(edtPattern, &QLineEdit::textChanged, this, [this] { UpdateEnabled(); });
    TAppGuiHelper::RestoreWindowSize(*this);
}

// Brings the controls in line with the active box and the pattern. It runs on each change of
// either, before the dialog opens and again when it is shown.
void TfrmBatchMethodCondition::UpdateEnabled() {
    const bool on = chkActive->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblField, cbField, lblMatch, cbMatch, lblPattern, edtPattern,
                                                      chkNotMatching})
        w->setEnabled(on);
    // Only the free-standing mode insists on a pattern; for a method this dialog accepts an empty
    // one.
    if (freeStanding_) btnOK->setEnabled(!edtPattern->text().isEmpty());
}

void TfrmBatchMethodCondition::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TAppGuiHelper::AdjustButtons(*this);
    UpdateEnabled();
}

// OK and Cancel end here, and so do Escape and closing the window, which QDialog routes through
// reject. That makes it the one place to store the window size.
void TfrmBatchMethodCondition::done(int r) {
    TAppGuiHelper::SaveWindowSize(*this);
    QDialog::done(r);
}

void TfrmBatchMethodCondition::keyPressEvent(QKeyEvent* event) {
    // Only the three listed modifiers block the help key; a flag such as the keypad one does not.
    if (event->key() == Qt::Key_F1 && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        TAppGuiHelper::ShowContextHelp(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

// The function-local static is created on first use, and the returned reference lets a caller
// assign the hook. It is shared by the whole program and stays empty until someone sets it.
std::function<void()>& TfrmBatchMethodCondition::TitlesChanged() {
    static std::function<void()> hook;
    return hook;
}

bool TfrmBatchMethodCondition::EditMethodCondition(TBatchMethod& method) {
    const bool ok = ExecuteCondition(method.Condition, "", false);
    // The hook runs after ExecuteCondition has written the new values, so it sees the updated
    // condition. It is tested first because calling an empty std::function throws; the second pair
    // of parentheses makes the call.
    if (ok && TitlesChanged()) TitlesChanged()();
    return ok;
}

bool TfrmBatchMethodCondition::EditCondition(TBatchMethodCondition& condition, const std::string& caption) {
    return ExecuteCondition(condition, caption, true);
}

// The dialog lives on the stack for one call. The condition is changed only when the result is
// mrOK, and the return value tells the caller whether that happened.
bool TfrmBatchMethodCondition::ExecuteCondition(TBatchMethodCondition& condition, const std::string& caption,
                                                bool freeStanding) {
    TfrmBatchMethodCondition dlg(TAppGuiHelper::MainForm());
    // Set before any control is filled, because setChecked and setText can already trigger
    // UpdateEnabled, which reads this flag.
    dlg.freeStanding_ = freeStanding;
    if (!caption.empty()) dlg.setWindowTitle(ToQ(caption));
    if (freeStanding) {
        // The box is hidden but still has to be ticked, since UpdateEnabled would otherwise
        // disable all the fields.
        dlg.chkActive->setChecked(true);
        dlg.chkActive->setVisible(false);
    } else {
        dlg.chkActive->setChecked(condition.GetActive());
    }
    dlg.cbField->setCurrentIndex(static_cast<int>(condition.Field));
    dlg.cbMatch->setCurrentIndex(static_cast<int>(condition.GetMatchType()));
    dlg.edtPattern->setText(ToQ(condition.GetPattern()));
    dlg.chkNotMatching->setChecked(condition.NotMatching);
    // The signals fire only on a change: an inactive condition with an empty pattern alters
    // neither the box nor the text, so the fields would stay enabled without this call.
    dlg.UpdateEnabled();
    const bool ok = Prompts().ShowModal(dlg) == mrOK;
    if (ok) {
        // The condition is switched off while its parts are replaced and gets its final state
        // last, so it is not active with a mix of old and new values.
        condition.SetActive(false);
        // currentIndex is -1 when nothing is selected; max turns that into 0, the first entry,
        // before the cast.
        condition.Field = static_cast<TConditionField>(std::max(0, dlg.cbField->currentIndex()));
        condition.SetMatchType(static_cast<TConditionMatchType>(std::max(0, dlg.cbMatch->currentIndex())));
        condition.SetPattern(FromQ(dlg.edtPattern->text()));
        condition.NotMatching = dlg.chkNotMatching->isChecked();
        condition.SetActive(freeStanding || dlg.chkActive->isChecked());
    }
    return ok;
}

// The checked state shows only on a button that was made checkable, which is left to the caller.
// The font is copied, changed and set back, so its other attributes survive.
void TfrmBatchMethodCondition::UpdateConditionButton(QToolButton& button, const TBatchMethod& method) {
    const bool on = method.Condition.GetActive();
    button.setChecked(on);
    QFont f = button.font();
    f.setBold(on);
    button.setFont(f);
}

}  // namespace morv
