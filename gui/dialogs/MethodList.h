#pragma once
// The methods of the main window in batch order, one panel each. The panels here show the
// method's number and name; the editor frames of each kind are added on top of this.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace morv {

class TBatchMethod;

// One method in the list; the method itself is owned by the main window while the panel
// exists (see TMethodList::SaveDefaultsAndClear).
class TMethodUI {
public:
    TMethodUI(QWidget* container, TBatchMethod* method);
    ~TMethodUI();
    TMethodUI(const TMethodUI&) = delete;
    TMethodUI& operator=(const TMethodUI&) = delete;

    TBatchMethod* Method = nullptr;
    QWidget* Container = nullptr;
    QWidget* Panel = nullptr;
    QLabel* Header = nullptr;
    bool Expanded = false;
    int Index = 0;

    bool IsCollapsed() const { return !Expanded; }
    void SetExpanded(bool value);
    void Expand() { SetExpanded(true); }
    void SetIndex(int value);
    void UpdateTitle();
};

// One row of the method index: a kind's caption and id; both empty for a separator.
struct TMethodIndexEntry {
    std::string Caption;
    std::string MethodId;
};

class TMethodList {
public:
    // The kinds the add-method buttons and menus offer, in their order, with two
    // separators; built on the first call (captions in the language of that moment).
    static const std::vector<TMethodIndexEntry>& MethodIndex();

    TMethodList() = default;
    ~TMethodList();
    TMethodList(const TMethodList&) = delete;
    TMethodList& operator=(const TMethodList&) = delete;

    // The panel that holds the method panels, top to bottom (not owned).
    QWidget* Container = nullptr;

    int Count() const { return static_cast<int>(items_.size()); }
    TMethodUI* operator[](int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    // Takes ownership of the method.
    TMethodUI* InsertMethod(int index, std::unique_ptr<TBatchMethod> method);
    void Move(int fromIndex, int toIndex);
    // Every method's settings become the remembered settings of its kind; then all
    // methods and panels are freed.
    void SaveDefaultsAndClear();
    int ActiveCount() const;
    int SelectedIndex() const;
    void UpdateHeaders();
    // The methods in list order (not owned by the caller).
    std::vector<TBatchMethod*> Methods() const;

private:
    std::vector<std::unique_ptr<TMethodUI>> items_;
    std::vector<std::unique_ptr<TBatchMethod>> methods_;
    void Relayout();
};

}  // namespace morv
