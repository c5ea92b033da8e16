// Saves each dialog of the window as a picture and a dump of its widget tree, offscreen, so
// that a change to a form's builder can be checked against the form before it: the dumps
// must be the same text and the pictures the same pixels (`compare -metric AE`).
//
//   bench_dialog_dump OUTDIR [light|dark] [en|de] [name...]
//
// Writes OUTDIR/<name>.png and OUTDIR/<name>.txt for every dialog (or the ones named). The
// dump lists each widget in child order (class, object name, texts, geometry, visible,
// enabled, checked, default), the tab order, the widget that has the focus once the dialog
// shows, and the receivers of every signal.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QTextStream>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AddDirU.h"
#include "AddFolderChoiceU.h"
#include "BenchGui.h"
#include "CSVImportDataU.h"
#include "CSVImportU.h"
#include "CommandLineU.h"
#include "CustomizeColsU.h"
#include "DarkStyle.h"
#include "ExportU.h"
#include "FirstUseU.h"
#include "InsertTagU.h"
#include "InsertTagWndU.h"
#include "JSScriptU.h"
#include "LoadScriptU.h"
#include "MetaDataBatchFormU.h"
#include "MethodFrameListReplaceU.h"
#include "SettingsU.h"
#include "StuffPaths.h"
#include "TargetFileActionsU.h"
#include "UndoBatchU.h"
#include "lang.h"
#include "uConfig.h"

using namespace morv;
using namespace morvbench;

namespace {

// QObject::receivers is protected; the dump only reads it.
struct TReceivers : QObject {
    static int Of(const QObject* o, const QByteArray& signal) {
        return static_cast<const TReceivers*>(o)->receivers(signal.constData());
    }
};

// Collects the state of one widget as key=value parts on the dump line. The tests are not
// exclusive: a QSpinBox passes as QAbstractSpinBox and as QSpinBox, so it yields both its text and
// its range. The parts come in a fixed order, which keeps two dumps comparable line by line.
QString Texts(const QWidget* w) {
    QStringList t;
    if (w->isWindow()) t << "title=" + w->windowTitle();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        t << "text=" + b->text();
        // The checked state is written only for checkable buttons; for a plain push button it
        // would say nothing.
        if (b->isCheckable()) t << QString("checked=%1").arg(b->isChecked());
    }
    if (auto* p = qobject_cast<const QPushButton*>(w)) t << QString("default=%1 auto=%2").arg(p->isDefault()).arg(p->autoDefault());
    if (auto* l = qobject_cast<const QLabel*>(w)) t << "text=" + l->text() << QString("buddy=%1").arg(l->buddy() ? l->buddy()->objectName() : "");
    if (auto* g = qobject_cast<const QGroupBox*>(w)) t << "title=" + g->title() << QString("checkable=%1 checked=%2").arg(g->isCheckable()).arg(g->isChecked());
    if (auto* e = qobject_cast<const QLineEdit*>(w)) t << "text=" + e->text() << "placeholder=" + e->placeholderText() << QString("ro=%1").arg(e->isReadOnly());
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
        QStringList items;
        // Lists all entries, not just the current one, so a missing or reordered entry shows up in
        // the comparison.
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        t << "items=" + items.join('|') << QString("index=%1 editable=%2").arg(c->currentIndex()).arg(c->isEditable());
    }
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) t << "text=" + s->text();
    if (auto* s = qobject_cast<const QSpinBox*>(w)) t << QString("range=%1..%2").arg(s->minimum()).arg(s->maximum());
    if (auto* tw = qobject_cast<const QTabWidget*>(w)) {
        QStringList tabs;
        for (int i = 0; i < tw->count(); ++i) tabs << tw->tabText(i);
        t << "tabs=" + tabs.join('|') << QString("current=%1").arg(tw->currentIndex());
    }
    if (auto* lw = qobject_cast<const QListWidget*>(w)) {
        QStringList items;
        for (int i = 0; i < lw->count(); ++i) items << lw->item(i)->text();
        t << "items=" + items.join('|');
    }
    if (auto* tr = qobject_cast<const QTreeWidget*>(w)) {
        QStringList h;
        // Only the column titles and the number of top-level rows are recorded for a tree, not the
        // texts of its rows.
        for (int i = 0; i < tr->columnCount(); ++i) h << tr->headerItem()->text(i);
        t << "header=" + h.join('|') << QString("top=%1").arg(tr->topLevelItemCount());
    }
    if (auto* tb = qobject_cast<const QTableWidget*>(w)) t << QString("table=%1x%2").arg(tb->rowCount()).arg(tb->columnCount());
    if (auto* pe = qobject_cast<const QPlainTextEdit*>(w)) t << "text=" + pe->toPlainText() << QString("ro=%1").arg(pe->isReadOnly());
    if (auto* te = qobject_cast<const QTextEdit*>(w)) t << "text=" + te->toPlainText();
    if (!w->toolTip().isEmpty()) t << "tip=" + w->toolTip();
    return t.join(' ');
}

// Lists the connected signals with their receiver counts, for example clicked(bool):1. The method
// index starts at 0, so signals inherited from QWidget and QObject are covered too. Signals
// without receivers are left out to keep the lines short, so a lost connection shows as a missing
// entry.
QString Signals(const QObject* o) {
    QStringList s;
    const QMetaObject* mo = o->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal) continue;
        // receivers() expects the signature in the form the SIGNAL() macro produces, with a
        // leading 2. Without it the signal would not be matched.
        const int n = TReceivers::Of(o, "2" + m.methodSignature());
        if (n > 0) s << QString("%1:%2").arg(QString::fromLatin1(m.methodSignature())).arg(n);
    }
    return s.join(' ');
}

// Writes the widget's own line and then its children, depth first, with two spaces of indent per
// level: a grandchild of the dialog starts after four spaces. The position is relative to the
// parent, so moving a group box changes its own line but not those of the widgets inside it.
void DumpTree(QTextStream& out, const QWidget* w, int depth) {
    const QRect g = w->geometry();
    out << QString(depth * 2, ' ') << w->metaObject()->className() << " '" << w->objectName() << "' "
        << QString("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
        << QString(" vis=%1 en=%2 focus=%3 min=%4x%5 ").arg(w->isVisible()).arg(w->isEnabled()).arg(int(w->focusPolicy()))
               .arg(w->minimumWidth()).arg(w->minimumHeight())
        << Texts(w) << " [" << Signals(w) << "]\n";
    // children() also holds layouts, actions and other objects that are not widgets; the cast
    // drops them. The order is that of the child list, so creating widgets in another order
    // changes the dump even when the picture stays the same.
    for (QObject* c : w->children())
        if (auto* cw = qobject_cast<QWidget*>(c)) DumpTree(out, cw, depth + 1);
}

QString Name(const QWidget* w) {
    return QString("%1 '%2'").arg(w->metaObject()->className()).arg(w->objectName());
}

// Writes the tree, the tab order and the focus widget, replacing an earlier dump of that name. The
// stream is declared after the file and so is destroyed first, which flushes its buffer while the
// file is still open.
void Dump(const QString& file, QWidget* w) {
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&f);
    DumpTree(out, w, 0);
    out << "-- tab order\n";
    QWidget* at = w;
    // The focus chain is a ring, so the walk is complete once it is back at the dialog. The bound
    // of 2000 steps ends it in any case.
    for (int i = 0; i < 2000; ++i) {
        at = at->nextInFocusChain();
        if (at == w) break;
        // Tests the TabFocus bit, which StrongFocus and WheelFocus contain as well; widgets that
        // take focus only by a click are left out.
        if (at->focusPolicy() & Qt::TabFocus) out << "  " << Name(at) << "\n";
    }
    out << "-- focus: " << (QApplication::focusWidget() ? Name(QApplication::focusWidget()) : QString("none")) << "\n";
}

// One dialog that can be dumped. Name is both the base of the output files and the word to give on
// the command line. Make builds the widget only when called, so dialogs that were not asked for
// are never constructed; the caller owns the result.
struct TDialogRow {
    const char* Name;
    std::function<QWidget*()> Make;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_dialog_dump OUTDIR [light|dark] [en|de] [name...]\n");
        return 2;
    }
    const std::string outDir = argv[1];
    // Any other word than dark, or none, gives the light look.
    const bool dark = argc > 2 && std::string(argv[2]) == "dark";
    const std::string lang = argc > 3 ? argv[3] : "en";
    const std::filesystem::path dir = BenchHome("dialogs");
    std::filesystem::create_directories(outDir);
    QApplication app(argc, argv);
    QApplication::setCursorFlashTime(0);  // a steady caret: the same pixels every run
    TNoPrompts prompts;
    SetPromptService(&prompts);
    ClearDataFolderCache();
    // Has to be written after BenchHome has pointed the data folder at the throwaway home and
    // before Load() reads it.
    std::ofstream(dir / "data/Quorbel/Morvane 4/Data/config.json")
        << R"({"language": ")" << lang << R"(", "program.analytics": "false"})";
    Config().RestoreDefaults();
    Config().Load();
    TLang::SetLanguage(lang);
    // The mode is chosen before the style is applied, and both come before the first dialog is
    // built, so every dialog is made under the wanted colours.
    SetPreferredAppMode(dark ? TPreferredAppMode::pamForceDark : TPreferredAppMode::pamForceLight);
    ApplyDarkStyle();

    // Being static, the list can be named in the lambda below without a capture, and it outlives
    // every dialog made with it.
    static const TRenInfoList noItems;
    const std::vector<TDialogRow> rows = {
        {"Settings", [] { return new TSettings(nullptr, nullptr); }},
        {"Export", [] { return new TfrmExport(nullptr); }},
        {"CommandLine", [] { return new TfrmCommandLine(nullptr); }},
        {"InsertTagWnd", [] { return new TInsertTagWnd(nullptr); }},
        {"InsertTag", [] { return new TInsertTag(nullptr); }},
        {"TargetFilesAction", [] { return new TfrmTargetFilesAction(nullptr); }},
        {"UndoBatch", [] { return new TUndoBatchForm(nullptr); }},
        {"ListReplace", [] { return new TMethodFrameListReplace(nullptr); }},
        {"MetaDataBatch", [] { return new TMetaDataBatchForm(nullptr, noItems); }},
        {"CSVImport", [] { return new TfrmCSVImport(nullptr); }},
        {"CustomizeCols", [] { return new TCustomizeCols(nullptr); }},
        {"CSVImportData", [] { return new TfrmCSVImportData(nullptr); }},
        {"FirstUse", [] { return new TfrmFirstUse(nullptr); }},
        {"JSScript", [] { return new TfrmJSScript(nullptr); }},
        {"AddDir", [] { return new TAddDir(nullptr); }},
        {"AddDirPicker", [] { return new TAddDir(nullptr, true); }},
        {"AddFolderChoice", [] { return new TfrmAddFolderChoice(nullptr); }},
        {"LoadScript", [] { return new TfrmLoadScript(nullptr); }},
    };
    for (const auto& row : rows) {
        // Names start at the fourth argument, so with argc of 4 or less every dialog is dumped. To
        // pick some, the mode and language must be given too: "out light en Export AddDir" makes
        // argc 6 and compares arguments 4 and 5. The match is exact, including upper and lower
        // case.
        bool wanted = argc <= 4;
        for (int i = 4; i < argc; ++i) wanted = wanted || std::string(argv[i]) == row.Name;
        if (!wanted) continue;
        // The widget has no parent, so this pointer owns it and destroys it at the end of the
        // round, before the next dialog is built.
        std::unique_ptr<QWidget> w(row.Make());
        w->show();
        w->activateWindow();
        // Several passes, because handling one event can post others, such as a new layout after
        // the first show.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const QString base = QString::fromStdString(outDir + "/" + row.Name);
        Dump(base + ".txt", w.get());
        w->grab().save(base + ".png");
        // Every page of a tab widget, shown in turn, for the pages' own layout.
        int n = 0;
        // Tab widgets nested in pages are found as well. The number n runs on across all of them:
        // with one of three pages and one of two, the files end in _tab0 to _tab2 and _tab3 to
        // _tab4.
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i, ++n) {
                tabs->setCurrentIndex(i);
                for (int k = 0; k < 5; ++k) QApplication::processEvents();
                const QString page = base + QString("_tab%1").arg(n);
                // Dumps the whole dialog again, not just the page; the vis= values show which page
                // was in front.
                Dump(page + ".txt", w.get());
                w->grab().save(page + ".png");
            }
            // Back to the page shown at first, so that the files of the next tab widget do not
            // depend on the pages visited here.
            tabs->setCurrentIndex(current);
        }
        std::printf("%s\n", row.Name);
    }
    return 0;
}
