#include "MethodList.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "BatchMethod.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

TMethodUI::TMethodUI(QWidget* container, TBatchMethod* method) : Method(method), Container(container) {
    Panel = new QWidget(container);
    Panel->setObjectName(QStringLiteral("pnlMethod"));
    auto* layout = new QVBoxLayout(Panel);
    layout->setContentsMargins(4, 2, 4, 2);
    Header = new QLabel(Panel);
    Header->setObjectName(QStringLiteral("MethodHeader"));
    layout->addWidget(Header);
    UpdateTitle();
}

TMethodUI::~TMethodUI() { delete Panel; }

void TMethodUI::SetExpanded(bool value) {
    Expanded = value;
    UpdateTitle();
}

void TMethodUI::SetIndex(int value) {
    Index = value;
    UpdateTitle();
}

void TMethodUI::UpdateTitle() {
    if (!Method) return;
    std::string title = std::to_string(Index + 1) + ". " + Method->GetDisplayName();
    if (!Method->Description.empty()) title += " - " + Method->Description;
    Header->setText(QString::fromStdString((Expanded ? "- " : "+ ") + title));
    Header->setEnabled(Method->Active);
}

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

TMethodList::~TMethodList() {
    items_.clear();
    methods_.clear();
}

TMethodUI* TMethodList::InsertMethod(int index, std::unique_ptr<TBatchMethod> method) {
    if (index < 0 || index > Count()) index = Count();
    auto ui = std::make_unique<TMethodUI>(Container, method.get());
    TMethodUI* raw = ui.get();
    items_.insert(items_.begin() + index, std::move(ui));
    methods_.insert(methods_.begin() + index, std::move(method));
    Relayout();
    return raw;
}

void TMethodList::Move(int fromIndex, int toIndex) {
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= Count() || toIndex >= Count()) return;
    auto ui = std::move(items_[static_cast<size_t>(fromIndex)]);
    auto m = std::move(methods_[static_cast<size_t>(fromIndex)]);
    items_.erase(items_.begin() + fromIndex);
    methods_.erase(methods_.begin() + fromIndex);
    items_.insert(items_.begin() + toIndex, std::move(ui));
    methods_.insert(methods_.begin() + toIndex, std::move(m));
    Relayout();
}

void TMethodList::SaveDefaultsAndClear() {
    for (const auto& m : methods_)
        if (m) Config().SetMethodDefaults(m->GetMethodId(), m->SaveToJSON());
    items_.clear();
    methods_.clear();
}

int TMethodList::ActiveCount() const {
    return static_cast<int>(std::count_if(methods_.begin(), methods_.end(), [](const auto& m) { return m->Active; }));
}

int TMethodList::SelectedIndex() const {
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)]->Expanded) return i;
    return -1;
}

void TMethodList::UpdateHeaders() {
    for (int i = 0; i < Count(); ++i) items_[static_cast<size_t>(i)]->SetIndex(i);
}

std::vector<TBatchMethod*> TMethodList::Methods() const {
    std::vector<TBatchMethod*> out;
    for (const auto& m : methods_) out.push_back(m.get());
    return out;
}

void TMethodList::Relayout() {
    auto* layout = Container ? qobject_cast<QVBoxLayout*>(Container->layout()) : nullptr;
    for (int i = 0; i < Count(); ++i) {
        TMethodUI* ui = items_[static_cast<size_t>(i)].get();
        ui->SetIndex(i);
        if (layout) {
            layout->removeWidget(ui->Panel);
            layout->insertWidget(i, ui->Panel);
        }
        ui->Panel->show();
    }
}

}  // namespace morv
