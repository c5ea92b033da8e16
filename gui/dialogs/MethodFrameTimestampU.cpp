/*
 * Edits which file times to change and where the new value comes from. The chosen source decides
 * through ApplyRules which detail panel shows: date parts, pattern or metadata field. DoLoad fills
 * the widgets, hidden ones included, and DoWrite stores them all, so details of another source
 * survive a switch. The source combo carries its enum value as item data, because its rows are in
 * a different order from the values.
 */
#include "MethodFrameTimestampU.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "QtText.h"
#include "Utf8.h"
#include "metadata.h"

namespace morv {

namespace {

// Opens the list through a hook, so it can be rebuilt first.
class TDropDownCombo : public QComboBox {
public:
    TDropDownCombo(QWidget* parent, std::function<void()> onDropDown) : QComboBox(parent), onDropDown_(std::move(onDropDown)) {}
    void showPopup() override {
        // The hook has to run before the base call so that the popup opens on the rebuilt list.
        // The test matters because calling an empty std::function throws.
        if (onDropDown_) onDropDown_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> onDropDown_;
};

}  // namespace

TMethodFrameTimestamp::TMethodFrameTimestamp(QWidget* parent) : TMethodFrameOf(parent, "method_timestamp") {
    QFormLayout* rows = nullptr;
    QWidget* pnlApply = AddPanel("pnlApplyTo", &rows);
    pnlApplyTo = pnlApply;
    auto* lblApplyTo = new QLabel(UIQ("methodframetimestampu.lblapplyto", "Apply to:"), pnlApply);
    lblApplyTo->setObjectName(QStringLiteral("lblApplyTo"));
    rows->addRow(lblApplyTo);
    chkApplyToCreated = NewCheck(pnlApply, "chkApplyToCreated", ToQ(lang::txtcreateddatetime()));
    chkApplyToAccessed = NewCheck(pnlApply, "chkApplyToAccessed", ToQ(lang::txtaccesseddatetime()));
    chkApplyToModified = NewCheck(pnlApply, "chkApplyToModified", ToQ(lang::txtmodifieddatetime()));
    rows->addRow(chkApplyToCreated);
    rows->addRow(chkApplyToAccessed);
    rows->addRow(chkApplyToModified);

    pnlSetTo = AddPanel("pnlSetTo", &rows);
    cbSetTo = NewCombo(pnlSetTo, "cbSetTo");
    cbSetTo->setMaxVisibleItems(12);
    AddRow(rows, "lblSetTo", UIQ("methodframetimestampu.lblsetto", "Set to:"), cbSetTo);

    pnlDateTimeParts = new QWidget(this);
    pnlDateTimeParts->setObjectName(QStringLiteral("pnlDateTimeParts"));
    auto* grid = new QGridLayout(pnlDateTimeParts);
    grid->setContentsMargins(0, 0, 0, 0);
    struct TPart {
        // Address of the member pointer, so the loop below can store each new edit in its own
        // field of the frame.
        QLineEdit** Edit;
        const char* Name;
        const char* Ui;
        const char* Caption;
    };
    const TPart parts[] = {{&edtDay, "edtDay", UIN("methodframetimestampu.lblday", "Day:")},
                           {&edtMonth, "edtMonth", UIN("methodframetimestampu.lblmonth", "Month:")},
                           {&edtYear, "edtYear", UIN("methodframetimestampu.lblyear", "Year:")},
                           {&edtHour, "edtHour", UIN("methodframetimestampu.lblhour", "Hour:")},
                           {&edtMin, "edtMin", UIN("methodframetimestampu.lblmin", "Min:")},
                           {&edtSec, "edtSec", UIN("methodframetimestampu.lblsec", "Sec:")}};
    int col = 0;
    // One column per part, with the caption in row 0 and its edit in row 1.
    for (const TPart& p : parts) {
        grid->addWidget(new QLabel(UIQ(p.Ui, p.Caption), pnlDateTimeParts), 0, col);
        *p.Edit = NewEdit(pnlDateTimeParts, p.Name);
        grid->addWidget(*p.Edit, 1, col);
        ++col;
    }
    Panels->addWidget(pnlDateTimeParts);
    pnlDateTimeParts->setVisible(false);

    pnlPattern = AddPanel("pnlPattern", &rows);
    edtPattern = NewEdit(pnlPattern, "edtPattern");
    AddRow(rows, "lblPattern", UIQ("methodframetimestampu.lblpattern", "Pattern:"), edtPattern);
    pnlPattern->setVisible(false);

    pnlMetadata = AddPanel("pnlMetadata", &rows);
    cbMetadataField = new TDropDownCombo(pnlMetadata, [this] { cbMetadataFieldDropDown(); });
    cbMetadataField->setObjectName(QStringLiteral("cbMetadataField"));
    // Editable, so a field name missing from the list can be typed. NoInsert keeps Enter from
    // adding that text as an item.
    cbMetadataField->setEditable(true);
    cbMetadataField->setInsertPolicy(QComboBox::NoInsert);
    // Typing need not change the current index, so this listens to the edit text, unlike NewCombo.
    connect(cbMetadataField, &QComboBox::editTextChanged, this, [this] { ControlChanged(); });
    AddRow(rows, "lblMetadataField", UIQ("methodframetimestampu.lblmetadatafield", "Field:"), cbMetadataField);
    pnlMetadata->setVisible(false);

    // Creates just the help button here. cbApplyTo is not built, so this frame must not call
    // ShowApplyTo or ChosenApplyTo, which dereference it.
    BuildApplyToPanel(false, false);
    // BuildApplyToPanel has pointed pnlApplyTo at its own new panel and given it the same object
    // name. That panel becomes pnlHelp, and pnlApplyTo goes back to the one holding the three
    // check boxes.
    pnlHelp = pnlApplyTo;
    pnlHelp->setObjectName(QStringLiteral("pnlHelp"));
    pnlApplyTo = pnlApply;
    InitControls();
}

std::vector<std::string> TMethodFrameTimestamp::DateTimeKeyNames() {
    std::vector<std::string> out;
    for (const std::string& key : TMetaDataDictionary::GetAllKeyNames()) {
        // The lower-case copy is for comparing; the key is returned in its original spelling. The
        // match may sit anywhere, so "LastUpdate" qualifies through "date".
        const std::string lower = Utf8LowerCase(key);
        if (lower.find("time") != std::string::npos || lower.find("date") != std::string::npos) out.push_back(key);
    }
    return out;
}

void TMethodFrameTimestamp::cbMetadataFieldDropDown() {
    // Clearing and refilling changes the edit text and fires editTextChanged, so the guard on
    // Loading spans the whole rebuild.
    TLoadingGuard guard(Loading);
    const QString text = cbMetadataField->currentText();
    cbMetadataField->clear();
    for (const std::string& key : DateTimeKeyNames()) cbMetadataField->addItem(ToQ(key));
    // Puts back what the user had typed or loaded, even when it is not among the keys; without
    // this, opening the list would lose it.
    cbMetadataField->setEditText(text);
}

void TMethodFrameTimestamp::ApplyRules() {
    // The numbers are the item data set in DoLoad: 4 and 5 are the absolute and relative dates, 6
    // and 7 the two patterns, 9 the metadata field. Other values, including the fallback 8 for
    // "now", show no detail panel.
    const int change = cbSetTo->currentIndex() >= 0 ? cbSetTo->currentData().toInt() : 8;
    pnlDateTimeParts->setVisible(change == 4 || change == 5);
    pnlPattern->setVisible(change == 6 || change == 7);
    pnlMetadata->setVisible(change == 9);
}

void TMethodFrameTimestamp::DoLoad() {
    if (cbSetTo->count() == 0) {
        const std::pair<std::string, int> items[] = {
            {lang::txtnow(), 8},          {lang::txtcreateddatetime(), 0},    {lang::txtmodifieddatetime(), 2},
            {lang::txtaccesseddatetime(), 1}, {lang::txtimagedatetime(), 3}, {lang::txtabsolutedatetime(), 4},
            {lang::txtrelativedatetime(), 5}, {lang::txtfilenamepattern(), 6}, {lang::txtparentfolderpattern(), 7},
            {lang::txtmetadatafield(), 9}};
        // The value travels with the row because the two differ: accessed has value 1 but sits in
        // row 3.
        for (const auto& [text, value] : items) cbSetTo->addItem(ToQ(text), value);
        cbSetTo->setCurrentIndex(0);
    }
    chkApplyToCreated->setChecked(Method->ApplyTo.Has(TTimestampApplyToMember::created));
    chkApplyToAccessed->setChecked(Method->ApplyTo.Has(TTimestampApplyToMember::accessed));
    chkApplyToModified->setChecked(Method->ApplyTo.Has(TTimestampApplyToMember::modified));
    const int at = cbSetTo->findData(static_cast<int>(Method->Change));
    // A value with no row falls back to row 0, "now".
    cbSetTo->setCurrentIndex(at >= 0 ? at : 0);
    edtDay->setText(QString::number(Method->Day));
    edtMonth->setText(QString::number(Method->Month));
    edtYear->setText(QString::number(Method->Year));
    edtHour->setText(QString::number(Method->Hour));
    edtMin->setText(QString::number(Method->Minute));
    edtSec->setText(QString::number(Method->Second));
    edtPattern->setText(ToQ(Method->Pattern));
    cbMetadataField->setEditText(ToQ(Method->MetadataField));
    // Runs after the source is selected, since it reads the current item of cbSetTo.
    ApplyRules();
}

void TMethodFrameTimestamp::DoWrite() {
    // Starts from an empty set, so an unchecked box removes its member.
    TTimestampApplyTo bits;
    if (chkApplyToCreated->isChecked()) bits.Include(TTimestampApplyToMember::created);
    if (chkApplyToAccessed->isChecked()) bits.Include(TTimestampApplyToMember::accessed);
    if (chkApplyToModified->isChecked()) bits.Include(TTimestampApplyToMember::modified);
    Method->ApplyTo = bits;
    // Must precede the reading of `relative`, which depends on the new choice. With no selection
    // the old Change stays.
    if (cbSetTo->currentIndex() >= 0) Method->Change = static_cast<TTimestampChange>(cbSetTo->currentData().toInt());
    const bool relative = Method->Change == TTimestampChange::relative;
    // Text that is no whole number, such as an empty box or "1x", is handled by mode: a relative
    // date takes 0, meaning no shift in that part, and any other mode keeps the last valid number.
    // Clearing a day of 15 thus gives 0 for relative and leaves 15 for absolute.
    auto read = [relative](const QLineEdit* e, std::int32_t& field) {
        int v = 0;
        if (TryStrToInt32(FromQ(e->text()), v))
            field = v;
        else if (relative)
            field = 0;
    };
    read(edtDay, Method->Day);
    read(edtMonth, Method->Month);
    read(edtYear, Method->Year);
    read(edtHour, Method->Hour);
    read(edtMin, Method->Minute);
    read(edtSec, Method->Second);
    Method->Pattern = FromQ(edtPattern->text());
    Method->MetadataField = FromQ(cbMetadataField->currentText());
    // Brings the visible panels in line with the source just stored.
    ApplyRules();
}

std::string TMethodFrameTimestamp::GetSummary() const { return FromQ(cbSetTo->currentText()); }

}  // namespace morv
