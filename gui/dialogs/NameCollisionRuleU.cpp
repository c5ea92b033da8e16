/*
 * Lets the user pick a collision rule and shows just the settings that rule takes. The combo's
 * index ties it together: on each change the manager creates the rule at that index,
 * CollisionRuleFields derives three flags from its type, and the panels are shown or hidden by
 * them. The constructor leaves the combo empty, so the caller has to add its entries in the order
 * of the manager's rules before showing the window. Nothing is written back here: the dialog ends
 * with mrOK or mrCancel and the texts stay in the fields.
 */
#include "NameCollisionRuleU.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "NameCollisionRule.h"
#include "PromptService.h"
#include "QtText.h"

namespace morv {

TfrmNameCollisionRule::TfrmNameCollisionRule(QWidget* owner)
    : QDialog(owner), manager_(std::make_unique<TNameCollisionRuleManager>()) {
    setObjectName(QStringLiteral("frmNameCollisionRule"));
    setWindowTitle(UIQ("namecollisionruleu.caption", "Name Collision Rule"));
    auto* v = new QVBoxLayout(this);
    // Label and field become children of one panel, so hiding that panel removes the whole row.
    // The fields are created without a parent and are owned by the panel from here on.
    auto panel = [&](const char* name, const char* labelName, const QString& caption, QWidget* field) {
        auto* p = new QWidget(this);
        p->setObjectName(QString::fromLatin1(name));
        auto* row = new QHBoxLayout(p);
        row->setContentsMargins(0, 0, 0, 0);
        auto* l = new QLabel(caption, p);
        l->setObjectName(QString::fromLatin1(labelName));
        l->setMinimumWidth(140);
        field->setParent(p);
        row->addWidget(l);
        row->addWidget(field, 1);
        v->addWidget(p);
        return p;
    };
    auto edit = [](const char* name) {
        auto* e = new QLineEdit();
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    mnNameCollisionRule = new QComboBox();
    mnNameCollisionRule->setObjectName(QStringLiteral("mnNameCollisionRule"));
    pnlNameCollisionRule = panel("pnlNameCollisionRule", "lblNameCollisionRule",
                                 UIQ("namecollisionruleu.lblnamecollisionrule", "Name Collision Rule:"),
                                 mnNameCollisionRule);
    mnuNameCollisionRuleSeparator = edit("mnuNameCollisionRuleSeparator");
    pnlSeparator = panel("pnlSeparator", "lblNameCollisionRuleSeparator",
                         UIQ("namecollisionruleu.lblnamecollisionruleseparator", "Separator:"),
                         mnuNameCollisionRuleSeparator);
    mnuNameCollisionRulePattern = edit("mnuNameCollisionRulePattern");
    pnlPattern = panel("pnlPattern", "lblNameCollisionRulePattern",
                       UIQ("namecollisionruleu.lblnamecollisionrulepattern", "Pattern:"), mnuNameCollisionRulePattern);
    mnuNameCollisionRuleStart = edit("mnuNameCollisionRuleStart");
    pnlStart = panel("pnlStart", "lblNameCollisionRuleStart",
                     UIQ("namecollisionruleu.lblnamecollisionrulestart", "Start:"), mnuNameCollisionRuleStart);
    TAppGuiHelper::AddOkCancelRow(*this, *v, "namecollisionruleu", btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The first entry added to the empty combo moves its index from -1 to 0, so this already runs
    // while the caller fills it. The panels must therefore exist by now.
    connect(mnNameCollisionRule, &QComboBox::currentIndexChanged, this, [this] { mnNameCollisionRuleChange(); });
}

TfrmNameCollisionRule::~TfrmNameCollisionRule() = default;

void TfrmNameCollisionRule::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TAppGuiHelper::AdjustButtons(*this);
    // Repeated at every show, because a combo whose index did not change sends no signal.
    mnNameCollisionRuleChange();
}

void TfrmNameCollisionRule::mnNameCollisionRuleChange() {
    const int row = mnNameCollisionRule->currentIndex();
    // An empty combo gives -1. Without a matching rule the panels keep the visibility they have.
    if (row < 0 || row >= manager_->Count()) return;
    // The rule lives only for this call: its type is asked for, and no settings are put into it.
    const std::unique_ptr<TNameCollisionRule> rule = manager_->CreateRule(manager_->GetRuleInfo(row));
    const TCollisionRuleFields fields = CollisionRuleFields(rule.get());
    pnlSeparator->setVisible(fields.Separator);
    pnlPattern->setVisible(fields.Pattern);
    pnlStart->setVisible(fields.Start);
}

TCollisionRuleFields CollisionRuleFields(const TNameCollisionRule* r) {
    TCollisionRuleFields f;
    // No rule uses no setting, so all three stay false.
    if (!r) return f;
    // The casts also accept derived classes, so a subclass gets the fields of its base. An
    // append-number rule ends with Separator and Start, a new-name rule with Pattern alone.
    const bool fail = dynamic_cast<const TNameCollisionRuleFail*>(r);
    const bool ignore = dynamic_cast<const TNameCollisionRuleIgnore*>(r);
    const bool newName = dynamic_cast<const TNameCollisionRuleNewName*>(r);
    f.Separator = !fail && !ignore && !newName;
    f.Pattern = newName || dynamic_cast<const TNameCollisionRuleAppendPattern*>(r);
    f.Start = dynamic_cast<const TNameCollisionRuleAppendNumber*>(r) ||
              dynamic_cast<const TNameCollisionRuleAppendCharacter*>(r);
    return f;
}

}  // namespace morv
