#pragma once
// The methods of the main window in batch order, one panel each: a title bar above the
// editor frame of the method's kind.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morv {

class TBatchList;
class TBatchMethod;
class TMethodFrame;
class TMethodHeaderFrame;

// One method in the list. The method is owned by the list.
class TMethodUI {
public:
    TMethodUI(QWidget* container, TBatchMethod* method);
    ~TMethodUI();
    TMethodUI(const TMethodUI&) = delete;
    TMethodUI& operator=(const TMethodUI&) = delete;

    TBatchMethod* Method = nullptr;
    TMethodHeaderFrame* Header = nullptr;
    TMethodFrame* Frame = nullptr;
    QWidget* Container = nullptr;
    QWidget* Panel = nullptr;
    bool Expanded = false;
    int Index = 0;

    bool IsCollapsed() const { return !Expanded; }
    void SetExpanded(bool value);
    void Expand() { SetExpanded(true); }
    void SetIndex(int value);
    void RefreshStyle();
    // The editor frame of the method's kind; raises "Unknown batch method: " + class name.
    TMethodFrame* CreateFrame();
    // The method is about to be freed: the frame and header forget it, and the panel is
    // released after the current event.
    void Release();

    // Title clicked, delete pressed, a setting changed (header or frame).
    std::function<void(TMethodUI*)> OnTitleClick;
    std::function<void(TMethodUI*)> OnDelete;
    std::function<void(TMethodUI*)> OnChange;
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

    // The panel that holds the method panels, top to bottom, in a QVBoxLayout (not owned).
    QWidget* Container = nullptr;
    // Wired into every new TMethodUI.
    std::function<void(TMethodUI*)> OnTitleClick;
    std::function<void(TMethodUI*)> OnDelete;
    std::function<void(TMethodUI*)> OnChange;
    // Given to every new frame: the items the window shows now.
    std::function<TBatchList*()> CurrentItems;

    int Count() const { return static_cast<int>(items_.size()); }
    TMethodUI* operator[](int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    int IndexOf(const TMethodUI* ui) const;
    // Takes ownership of the method. Raises "Container is not assigned" without a container.
    TMethodUI* InsertMethod(int index, std::unique_ptr<TBatchMethod> method);
    void Move(int fromIndex, int toIndex);
    // Takes the entry out: the method is handed back, its panel released after the event.
    std::unique_ptr<TBatchMethod> Remove(int index);
    // Every method's settings become the remembered settings of its kind (the settings
    // file is saved when there was one); then all methods and panels are freed.
    void SaveDefaultsAndClear();
    int ActiveCount() const;
    int SelectedIndex() const;
    void RefreshStyles();
    // Recounts the methods of each kind and rebuilds every title.
    void UpdateHeaders();
    // Lets every frame show what the last run left (script log counts, pair advice).
    void RefreshStates();
    // The methods in list order (owned by the list).
    std::vector<TBatchMethod*> Methods() const;

private:
    std::vector<std::unique_ptr<TMethodUI>> items_;
    std::vector<std::unique_ptr<TBatchMethod>> methods_;
};

}  // namespace morv
