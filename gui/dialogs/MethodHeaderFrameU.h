#pragma once
// What every method editor frame shares (load/change protocol, help and condition buttons,
// the apply-to row, the class-level count of its kind) and the title bar above it.
#include <QWidget>
#include <functional>
#include <string>

#include "ApplyTo.h"
#include "MethodTitle.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace morv {

class TBatchList;
class TBatchMethod;

// Set while a frame copies its method into the controls; the controls' change signals
// then write nothing (setText emits at once).
class TLoadingGuard {
public:
    explicit TLoadingGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~TLoadingGuard() { flag_ = old_; }
    TLoadingGuard(const TLoadingGuard&) = delete;
    TLoadingGuard& operator=(const TLoadingGuard&) = delete;

private:
    bool& flag_;
    bool old_;
};

// A line edit with up and down buttons. The buttons step only a text that is an integer,
// within Min and Max; any other text stays as typed.
class TUpDownEdit : public QWidget {
public:
    TUpDownEdit(QWidget* parent, const QString& editName, int minValue, int maxValue);
    QLineEdit* Edit = nullptr;
    QToolButton* btnUp = nullptr;
    QToolButton* btnDown = nullptr;
    int Min = 0;
    int Max = 0;
    void Step(int delta);
};

// The whole text as a 32-bit integer (an optional sign, digits, nothing else).
bool TryStrToInt32(const std::string& text, int& value);

class TMethodFrame : public QWidget {
public:
    TMethodFrame(QWidget* parent, const std::string& helpKeyword);

    // Button images for the current colour mode.
    virtual void InitControls();
    virtual std::string GetSummary() const = 0;
    virtual void SetKindCount(int value) = 0;
    virtual int GetKindCount() const = 0;
    // Parts that depend on the outcome of a test run.
    virtual void RefreshState() {}
    // Copies the method into the controls (the method is not owned).
    virtual void LoadMethod(TBatchMethod* method) = 0;
    virtual TBatchMethod* BaseMethod() const = 0;
    // The method is about to be freed: stop timers, forget it.
    virtual void DropMethod() = 0;

    std::string HelpKeyword() const { return helpKeyword_; }
    void btnHelpClick();
    void btnConditionClick();

    // Raised after a control change was written into the method (sender = the frame).
    std::function<void(TMethodFrame*)> OnChange;
    // The items of the window's current list (null or unset when there are none).
    std::function<TBatchList*()> CurrentItems;

    QToolButton* btnHelp = nullptr;
    QToolButton* btnCondition = nullptr;  // null where the frame has none
    QComboBox* cbApplyTo = nullptr;       // null where the frame has none
    QWidget* pnlApplyTo = nullptr;

protected:
    bool Loading = false;
    QVBoxLayout* Panels = nullptr;

    // A panel of label/control rows, appended below the others.
    QWidget* AddPanel(const char* name, QFormLayout** rows);
    QLabel* AddRow(QFormLayout* rows, const char* labelName, const QString& caption, QWidget* field);
    // Controls whose change runs ControlChanged.
    QLineEdit* NewEdit(QWidget* parent, const char* name);
    TUpDownEdit* NewUpDown(QWidget* parent, const char* editName, int minValue, int maxValue);
    QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption);
    QComboBox* NewCombo(QWidget* parent, const char* name);
    // An insert-tag button beside an edit.
    QToolButton* NewTagButton(QWidget* parent, const char* name);
    // The button opens the text-field value editor on the edit, with or without the numeric
    // choice, passing the frame's regular-expression box when it has one.
    void BindTagButton(QToolButton* button, QLineEdit* edit, bool allowNumeric, QCheckBox* regex);
    // The field with an insert-tag button at its right.
    QWidget* WithTagButton(QWidget* parent, QWidget* field, QToolButton** tag, const char* tagName);
    // The bottom panel: apply-to combo and condition button (either may be left out) and
    // the help button.
    void BuildApplyToPanel(bool withApplyTo, bool withCondition);
    void UpdateCondition();
    void RaiseChange();
    // The apply-to combo (filled when empty) shows the value; the value it shows.
    void ShowApplyTo(TApplyTo value);
    TApplyTo ChosenApplyTo() const;
    // A word-wrapped note appended below the panels.
    QLabel* AddNote(const char* name, const QString& text);
    virtual void ControlChanged() = 0;

private:
    std::string helpKeyword_;
};

// A frame class bound to its method kind, with its own class-level count.
template <class MethodT>
class TMethodFrameOf : public TMethodFrame {
public:
    using TMethodFrame::TMethodFrame;
    void SetKindCount(int value) override { kindCount_ = value; }
    int GetKindCount() const override { return kindCount_; }
    TBatchMethod* BaseMethod() const override { return Method; }
    void DropMethod() override { Method = nullptr; }
    void LoadMethod(TBatchMethod* method) override {
        TLoadingGuard guard(Loading);
        Method = dynamic_cast<MethodT*>(method);
        if (!Method) return;
        DoLoad();
        UpdateCondition();
    }
    MethodT* Method = nullptr;

protected:
    void ControlChanged() override {
        if (Loading || !Method) return;
        DoWrite();
        RaiseChange();
    }
    virtual void DoLoad() = 0;
    virtual void DoWrite() = 0;

private:
    static inline int kindCount_ = 0;
};

// The title bar of a method panel.
class TMethodHeaderFrame : public QWidget {
public:
    explicit TMethodHeaderFrame(QWidget* parent);

    bool Expanded = false;
    TBatchMethod* Method = nullptr;
    TMethodFrame* Frame = nullptr;
    int Index = 0;
    std::string Title;
    std::string Hint;

    std::function<void(TMethodHeaderFrame*)> OnTitleClick;
    std::function<void(TMethodHeaderFrame*)> OnDelete;
    std::function<void(TMethodHeaderFrame*)> OnChange;

    QWidget* pnlClient = nullptr;
    QWidget* pnlTitle = nullptr;
    QWidget* pnlButtons = nullptr;
    QToolButton* btnChecked = nullptr;
    QToolButton* btnUnchecked = nullptr;
    QToolButton* btnDelete = nullptr;

    void SetMethod(TBatchMethod* method);
    void SetIndex(int value);
    void SetExpanded(bool value);
    void UpdateTitle();
    void ControlChanged();
    void btnCheckedClick();
    void btnUncheckedClick();
    void btnDeleteClick();
    void pnlTitleClick();
    // The colours in use now (for the paint handlers).
    THeaderColors Colors() const;
    bool TitleItalic() const;

private:
    void PaintTitle(QWidget& panel);
    void PaintButtons(QWidget& panel);
};

}  // namespace morv
