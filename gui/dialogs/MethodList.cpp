/*
 * Builds one panel per batch method, a title bar above the editor frame of its kind, and keeps the
 * panels in step with the methods they edit. TMethodList holds two parallel vectors, so entry i of
 * the panels belongs to entry i of the methods, and each insert, move or removal changes both as
 * well as the container's layout. Clicks and edits travel from header or frame to TMethodUI and on
 * to the list's handlers. A panel must be released before its method is freed, because header and
 * frame hold plain pointers to it.
 */
#include "MethodList.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <typeinfo>

#include "BatchMethod.h"
#include "BatchMethodRegistry.h"
#include "BatchMethod_Add.h"
#include "BatchMethod_List.h"
#include "BatchMethod_ListReplace.h"
#include "BatchMethod_Move.h"
#include "BatchMethod_NewCase.h"
#include "BatchMethod_NewName.h"
#include "BatchMethod_Remove.h"
#include "BatchMethod_Renumber.h"
#include "BatchMethod_Script.h"
#include "BatchMethod_Swap.h"
#include "BatchMethod_Timestamp.h"
#include "BatchMethod_Trim.h"
#include "Batchmethod_RemovePattern.h"
#include "Batchmethod_Replace.h"
#include "Exception.h"
#include "MethodFrameAddU.h"
#include "MethodFrameListReplaceU.h"
#include "MethodFrameListU.h"
#include "MethodFrameMoveU.h"
#include "MethodFrameNewCaseU.h"
#include "MethodFrameNewNameU.h"
#include "MethodFrameRemovePatternU.h"
#include "MethodFrameRemoveU.h"
#include "MethodFrameRenumberU.h"
#include "MethodFrameReplaceU.h"
#include "MethodFrameScriptU.h"
#include "MethodFrameSwapU.h"
#include "MethodFrameTimestampU.h"
#include "MethodFrameTrimU.h"
#include "MethodHeaderFrameU.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

TMethodUI::TMethodUI(QWidget* container, TBatchMethod* method) : Method(method), Container(container) {
    Panel = new QWidget(container);
    Panel->setObjectName(QStringLiteral("pnlMethod"));
    auto* layout = new QVBoxLayout(Panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    Header = new TMethodHeaderFrame(Panel);
    layout->addWidget(Header);
    Header->SetMethod(method);
    // The frame loads its method in here, while Frame->OnChange is still unset, so filling the
    // controls cannot reach the change handlers.
    Frame = CreateFrame();
    Header->Frame = Frame;
    Header->OnTitleClick = [this](TMethodHeaderFrame*) {
        if (OnTitleClick) OnTitleClick(this);
    };
    Header->OnDelete = [this](TMethodHeaderFrame*) {
        if (OnDelete) OnDelete(this);
    };
    Header->OnChange = [this](TMethodHeaderFrame*) {
        if (OnChange) OnChange(this);
    };
    Frame->OnChange = [this](TMethodFrame*) {
        if (OnChange) OnChange(this);
    };
    Frame->setVisible(false);
    layout->addWidget(Frame);
    Frame->InitControls();
    Header->UpdateTitle();
}

// Header and Frame are children of Panel and go with it. After Release the pointer is null, and
// this deletes nothing.
TMethodUI::~TMethodUI() { delete Panel; }

// A cast also matches classes derived from the tested kind, so a kind derived from another must be
// tested before its base. A null method fails every cast and ends in the exception.
TMethodFrame* TMethodUI::CreateFrame() {
    TBatchMethod* m = Method;
    TMethodFrame* f = nullptr;
    if (dynamic_cast<TBatchMethodAdd*>(m)) f = new TMethodFrameAdd(Panel);
    else if (dynamic_cast<TBatchMethodList*>(m)) f = new TMethodFrameList(Panel);
    else if (dynamic_cast<TBatchMethodListReplace*>(m)) f = new TMethodFrameListReplace(Panel);
    else if (dynamic_cast<TBatchMethodMove*>(m)) f = new TMethodFrameMove(Panel);
    else if (dynamic_cast<TBatchMethodNewCase*>(m)) f = new TMethodFrameNewCase(Panel);
    else if (dynamic_cast<TBatchMethodNewName*>(m)) f = new TMethodFrameNewName(Panel);
    else if (dynamic_cast<TBatchMethodRemove*>(m)) f = new TMethodFrameRemove(Panel);
    else if (dynamic_cast<TBatchMethodReplace*>(m)) f = new TMethodFrameReplace(Panel);
    else if (dynamic_cast<TBatchMethodRemovePattern*>(m)) f = new TMethodFrameRemovePattern(Panel);
    else if (dynamic_cast<TBatchMethodTrim*>(m)) f = new TMethodFrameTrim(Panel);
    else if (dynamic_cast<TBatchMethodRenumber*>(m)) f = new TMethodFrameRenumber(Panel);
    else if (dynamic_cast<TBatchMethodSwap*>(m)) f = new TMethodFrameSwap(Panel);
    else if (dynamic_cast<TBatchMethodScript*>(m)) f = new TMethodFrameScript(Panel);
    else if (dynamic_cast<TBatchMethodTimestamp*>(m)) f = new TMethodFrameTimestamp(Panel);
    // The null test comes first because typeid of a dereferenced null pointer throws
    // std::bad_typeid, which would hide this message.
    if (!f) throw Exception("Unknown batch method: " + std::string(m ? typeid(*m).name() : "nil"));
    f->LoadMethod(m);
    return f;
}

void TMethodUI::SetExpanded(bool value) {
    Expanded = value;
    Header->SetExpanded(value);
    Frame->setVisible(value);
}

void TMethodUI::SetIndex(int value) {
    Index = value;
    Header->SetIndex(value);
}

void TMethodUI::RefreshStyle() {
    Header->pnlTitle->update();
    Header->pnlButtons->update();
    Frame->InitControls();
}

// The delete button sits inside the panel, so this can run while that button's click is still
// being handled; hiding now and deleting later keeps the sender alive until then. Header and Frame
// keep their values and go stale once the deferred deletion has run, so the entry has to be
// dropped after this call.
void TMethodUI::Release() {
    if (Frame) Frame->DropMethod();
    if (Header) {
        Header->Method = nullptr;
        Header->Frame = nullptr;
    }
    Method = nullptr;
    if (Panel) {
        // A hidden widget still takes up a layout position. Left in until its deletion, it would
        // shift the insertWidget positions used by InsertMethod and Move by one.
        if (Container && Container->layout()) Container->layout()->removeWidget(Panel);
        Panel->hide();
        Panel->deleteLater();
        Panel = nullptr;
    }
}

// Separators take up rows of their own: timestamp is row 13 and script row 15, so a row number is
// not a count of kinds.
const std::vector<TMethodIndexEntry>& TMethodList::MethodIndex() {
    static const std::vector<TMethodIndexEntry> index = {
        {lang::methodname_newname(), "newname"},
        {lang::methodname_newcase(), "newcase"},
        {lang::methodname_move(), "move"},
        {lang::methodname_remove(), "remove"},
        {lang::methodname_removepattern(), "removepattern"},
        {lang::methodname_renumber(), "renumber"},
        {lang::methodname_replace(), "replace"},
        {lang::methodname_add(), "add"},
        {lang::methodname_list(), "list"},
        {lang::methodname_listreplace(), "listreplace"},
        {lang::methodname_swap(), "swap"},
        {lang::methodname_trim(), "trim"},
        {"", ""},
        {lang::methodname_timestamp(), "timestamp"},
        {"", ""},
        {lang::methodname_script(), "script"},
    };
    return index;
}

// Without this body the methods would be freed first, as methods_ is declared after items_, while
// the frames still pointed at them.
TMethodList::~TMethodList() {
    for (auto& ui : items_) ui->Release();
    items_.clear();
    methods_.clear();
}

// Compares addresses only, so a null or already removed entry gives -1.
int TMethodList::IndexOf(const TMethodUI* ui) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)].get() == ui) return i;
    return -1;
}

// An index below 0 or above Count() appends. The panel is built before either vector changes, so
// when CreateFrame throws the list stays as it was and the method is freed with the parameter.
// Index and the kind counts are not updated here, nor in Move or Remove; SetIndex and
// UpdateHeaders do that.
TMethodUI* TMethodList::InsertMethod(int index, std::unique_ptr<TBatchMethod> method) {
    if (!Container) throw Exception("Container is not assigned");
    if (index < 0 || index > Count()) index = Count();
    auto ui = std::make_unique<TMethodUI>(Container, method.get());
    TMethodUI* raw = ui.get();
    // This is a copy, so CurrentItems must be set before the insert. The handlers below are looked
    // up at call time and may be assigned later.
    raw->Frame->CurrentItems = CurrentItems;
    raw->OnTitleClick = [this](TMethodUI* u) {
        if (OnTitleClick) OnTitleClick(u);
    };
    raw->OnDelete = [this](TMethodUI* u) {
        if (OnDelete) OnDelete(u);
    };
    raw->OnChange = [this](TMethodUI* u) {
        if (OnChange) OnChange(u);
    };
    items_.insert(items_.begin() + index, std::move(ui));
    methods_.insert(methods_.begin() + index, std::move(method));
    if (auto* layout = qobject_cast<QVBoxLayout*>(Container->layout())) layout->insertWidget(index, raw->Panel);
    raw->Panel->show();
    return raw;
}

// The target is the position after the entry has been taken out: moving 0 to 2 in A B C D leaves B
// C D, then gives B C A D. Vectors and layout follow the same two steps.
void TMethodList::Move(int fromIndex, int toIndex) {
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= Count() || toIndex >= Count()) return;
    auto ui = std::move(items_[static_cast<size_t>(fromIndex)]);
    auto m = std::move(methods_[static_cast<size_t>(fromIndex)]);
    items_.erase(items_.begin() + fromIndex);
    methods_.erase(methods_.begin() + fromIndex);
    TMethodUI* raw = ui.get();
    items_.insert(items_.begin() + toIndex, std::move(ui));
    methods_.insert(methods_.begin() + toIndex, std::move(m));
    if (auto* layout = Container ? qobject_cast<QVBoxLayout*>(Container->layout()) : nullptr) {
        layout->removeWidget(raw->Panel);
        layout->insertWidget(toIndex, raw->Panel);
    }
}

std::unique_ptr<TBatchMethod> TMethodList::Remove(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    // Comes before the method is handed out, since the caller may free it while the panel still
    // awaits deletion.
    items_[static_cast<size_t>(index)]->Release();
    std::unique_ptr<TBatchMethod> m = std::move(methods_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    methods_.erase(methods_.begin() + index);
    return m;
}

// Settings are stored in list order, so of two methods of one kind the lower one is stored last.
void TMethodList::SaveDefaultsAndClear() {
    // Taken now because items_ is empty by the time the save is decided.
    const bool any = !items_.empty();
    for (const auto& m : methods_)
        if (m) Config().SetMethodDefaults(m->GetMethodId(), m->SaveToJSON());
    for (auto& ui : items_) ui->Release();
    methods_.clear();
    items_.clear();
    if (any) Config().Save();
}

int TMethodList::ActiveCount() const {
    return static_cast<int>(std::count_if(methods_.begin(), methods_.end(), [](const auto& m) { return m->Active; }));
}

// The topmost expanded entry, or -1 when all are collapsed.
int TMethodList::SelectedIndex() const {
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)]->Expanded) return i;
    return -1;
}

void TMethodList::RefreshStyles() {
    for (auto& ui : items_) ui->RefreshStyle();
}

// The count belongs to the frame class, not to the single frame, hence three passes. With two
// replace methods and one trim, the first pass sets both kinds to 0, the second reaches 2 and 1,
// and only then are titles built. In a single pass the first replace title would see a count of 1
// and could leave out its summary.
void TMethodList::UpdateHeaders() {
    for (auto& ui : items_) ui->Frame->SetKindCount(0);
    for (auto& ui : items_) ui->Frame->SetKindCount(ui->Frame->GetKindCount() + 1);
    for (auto& ui : items_) ui->Header->UpdateTitle();
}

void TMethodList::RefreshStates() {
    for (auto& ui : items_) ui->Frame->RefreshState();
}

// The pointers are a snapshot and hold only until the entry's method is removed or the list is
// cleared.
std::vector<TBatchMethod*> TMethodList::Methods() const {
    std::vector<TBatchMethod*> out;
    out.reserve(methods_.size());
    for (const auto& m : methods_) out.push_back(m.get());
    return out;
}

}  // namespace morv
