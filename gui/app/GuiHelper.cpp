/*
 * Gives the program's windows shared state (the dark flag in Config(), the colour globals, the
 * main form, the image list) and static helpers that read it. ApplyColorScheme comes first, since
 * row painting, the editor theme and the image swap use its results. SaveWindowSize fills a record
 * under the form's object name; RestoreWindowSize passes it with CurrentDesktop to
 * PlanRestoreWindowSize and carries out the plan. Web and help calls build their address in
 * WebPageUrl and hand it to Prompts().
 */
#include "GuiHelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>
#include <Qsci/qsciapis.h>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <climits>
#include <cmath>

#include "DarkStyle.h"
#include "FormRows.h"
#include "PromptService.h"
#include "QtText.h"
#include "StuffBatchMode.h"
#include "StuffDates.h"
#include "SystemTheme.h"
#include "Utf8.h"
#include "lang.h"
#include "uVersion.h"

namespace morv {

QColor ItemDefaultColor;
QColor ItemErrorColor;
QColor ItemNoteColor;
QColor ItemWarningColor;
QColor ItemUnchangedColor;
QColor SeparatorColor;
QColor PanelTitleColor;

namespace {


QWidget*& MainFormRef() {
    static QWidget* form = nullptr;
    return form;
}

std::vector<QIcon>& ImageList() {
    static std::vector<QIcon> images;
    return images;
}

constexpr int kLogicalPPI = 96;
constexpr int kDialogButtonGap = 10;

}  // namespace

bool TAppGuiHelper::IsDarkMode() { return Config().DarkModeActive; }
void TAppGuiHelper::SetDarkMode(bool dark) { Config().DarkModeActive = dark; }

// Call it after the application palette is set, since ItemDefaultColor is copied from it, and
// again when the palette changes. Until the first call the colours are invalid.
void TAppGuiHelper::ApplyColorScheme() {
    const bool dark = DarkModeFor(PreferredAppMode(), IsWindowsDarkTheme());
    SetDarkMode(dark);
    ItemDefaultColor = QApplication::palette().color(QPalette::Text);
    ItemErrorColor = dark ? QColor(0xFF, 0x34, 0x44) : QColor(0xFF, 0x1B, 0x25);
    ItemNoteColor = dark ? QColor(0x60, 0xD0, 0xFF) : QColor(0x00, 0x00, 0xFF);
    ItemWarningColor = QColor(0xFF, 0x80, 0x00);
    ItemUnchangedColor = QColor(0x80, 0x80, 0x80);
    SeparatorColor = dark ? QColor(0x4D, 0x47, 0x49) : QColor(0xAD, 0xA7, 0xA9);
    PanelTitleColor = dark ? QColor(0xEE, 0xF1, 0xF1) : QColor(0xFE, 0xFE, 0xFE);
}

// The product is taken in 64 bits, so it cannot overflow, and the result is clamped to int. Half
// the denominator is added to the magnitude and the sign put back last: 5 x 1 / 2 gives (5 + 1) /
// 2 = 3, and -5 x 1 / 2 gives -3. A zero denominator returns -1, which looks like a true -1.
int TAppGuiHelper::MulDiv(int value, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const long long p = static_cast<long long>(value) * numerator;
    // Rounded half away from zero.
    long long q = (std::llabs(p) + std::llabs(denominator) / 2) / std::llabs(denominator);
    if ((p < 0) != (denominator < 0)) q = -q;
    return static_cast<int>(std::clamp<long long>(q, INT_MIN, INT_MAX));
}

int TAppGuiHelper::ScaleForMonitor(int value, int basePPI) { return MulDiv(value, kLogicalPPI, basePPI); }

// The form is not owned here. Set it before restoring any form, as RestoreWindowSize compares
// against it, and clear it before the form is destroyed.
void TAppGuiHelper::SetMainForm(QWidget* form) { MainFormRef() = form; }
QWidget* TAppGuiHelper::MainForm() { return MainFormRef(); }

bool TAppGuiHelper::IsResizable(const QWidget& form) { return form.minimumSize() != form.maximumSize(); }

bool TAppGuiHelper::HasMaximizeButton(const QWidget& form) {
    if (!IsResizable(form)) return false;
    const Qt::WindowFlags f = form.windowFlags();
    // With this hint the flags name each title bar button, so only the explicit maximize flag
    // counts.
    if (f.testFlag(Qt::CustomizeWindowHint)) return f.testFlag(Qt::WindowMaximizeButtonHint);
    // Dialogs carry no maximize button unless asked for; other windows do.
    if ((f & Qt::WindowType_Mask) == Qt::Dialog) return f.testFlag(Qt::WindowMaximizeButtonHint);
    return true;
}

// Left and Top are negative when a monitor lies left of or above the primary one. Without a screen
// the rectangle stays zero but the count is still 1.
TDesktopInfo TAppGuiHelper::CurrentDesktop() {
    TDesktopInfo d;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
        const QRect r = primary->virtualGeometry();
        d.Left = r.left();
        d.Top = r.top();
        d.Width = r.width();
        d.Height = r.height();
    }
    d.MonitorCount = std::max<int>(1, static_cast<int>(QGuiApplication::screens().size()));
    return d;
}

// Works from its arguments alone, so the rules can be tried with any desktop. A refused position
// centres a dialog on its owner but leaves the main window where the system puts it.
TRestorePlan TAppGuiHelper::PlanRestoreWindowSize(const TWindowSize& ws, const TDesktopInfo& desktop,
                                                  bool isMainWindow, bool resizable, bool hasMaximize) {
    TRestorePlan plan;
    const int monitors = ws.Monitors <= 0 ? 1 : ws.Monitors;
    if (ws.Left != 0 || ws.Top != 0 || ws.Width != 0 || ws.Height != 0) plan.DesignedPosition = true;
    // A changed number of monitors refuses the stored corner. On one monitor of 1920 x 1080 at 0,
    // 0 the corner may lie from 0 to 1770 across and 0 to 930 down, so part of the window stays in
    // reach.
    const bool posOk = ws.Left >= std::max(desktop.Left, -32668) && ws.Top >= std::max(desktop.Top, -32668) &&
                       ws.Left <= std::min(desktop.Width - 150, 32667) &&
                       ws.Top <= std::min(desktop.Height - 150, 32667) && desktop.MonitorCount == monitors;
    if (posOk) plan.MoveToStored = true;
    else if (!isMainWindow) plan.CentreOnOwner = true;
    // The -1 that SaveWindowSize writes for a fixed form fails this test, as does any size below
    // 100, and the form keeps its own size.
    if (resizable && ws.Width >= 100 && ws.Height >= 100) {
        plan.Resize = true;
        plan.Width = ScaleForMonitor(ws.Width, kLogicalPPI);
        plan.Height = ScaleForMonitor(ws.Height, kLogicalPPI);
    }
    plan.Maximize = resizable && hasMaximize && ws.Maximized;
    return plan;
}

void TAppGuiHelper::CentreOnOwner(QWidget& form) {
    QWidget* owner = form.parentWidget() ? form.parentWidget()->window() : nullptr;
    QRect area;
    // An owner that is not on the screen yet gives no place: the screen's centre then.
    if (owner && owner != &form && owner->isVisible()) area = owner->frameGeometry();
    else if (QScreen* s = form.screen() ? form.screen() : QGuiApplication::primaryScreen()) area = s->availableGeometry();
    if (area.isEmpty()) return;
    // A dialog sized by its layout gets that size first, so its middle is centred.
    if (!form.testAttribute(Qt::WA_Resized) && form.layout()) form.adjustSize();
    // The frame is measured because move() places the frame's corner. An owner from x 100 to 899
    // has its centre at 499, so a form 300 wide goes to 349.
    const QSize size = form.frameGeometry().size();
    form.move(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2);
}

// The object name is the key of the record, so give each form its own unchanging name before
// saving or restoring.
void TAppGuiHelper::SaveWindowSize(QWidget& form) {
    TWindowSize& ws = Config().GetWindowSize(FromQ(form.objectName()));
    const bool resizable = IsResizable(form);
    ws.Maximized = resizable && HasMaximizeButton(form) && form.isMaximized();
    // A maximized form keeps the size and place stored earlier, so that after a restore it can
    // still return to its normal window.
    if (!ws.Maximized) {
        if (resizable) {
            ws.Width = MulDiv(form.width(), kLogicalPPI, kLogicalPPI);
            ws.Height = MulDiv(form.height(), kLogicalPPI, kLogicalPPI);
        } else {
            ws.Width = -1;
            ws.Height = -1;
        }
        ws.Left = form.x();
        ws.Top = form.y();
    }
    ws.Monitors = static_cast<int>(QGuiApplication::screens().size());
}

void TAppGuiHelper::RestoreWindowSize(QWidget& form) {
    const TWindowSize& ws = Config().GetWindowSize(FromQ(form.objectName()));
    const bool isMain = &form == MainForm();
    const bool resizable = IsResizable(form);
    const TRestorePlan plan = PlanRestoreWindowSize(ws, CurrentDesktop(), isMain, resizable, HasMaximizeButton(form));
    // Size comes before place, so the centre tested below is that of the final window. Maximizing
    // comes last, so these values remain the ones the window returns to.
    if (plan.Resize) form.resize(plan.Width, plan.Height);
    if (plan.MoveToStored) {
        form.move(ws.Left, ws.Top);
        QWidget* main = MainForm();
        if (!isMain && main) {
            // A stored place on another monitor than the main window's is given up for the owner's
            // centre. A centre on no screen gives null and the form stays put.
            QScreen* here = QGuiApplication::screenAt(form.frameGeometry().center());
            if (here && here != main->screen()) CentreOnOwner(form);
        }
    } else if (plan.CentreOnOwner) {
        CentreOnOwner(form);
    }
    if (plan.Maximize) form.setWindowState(form.windowState() | Qt::WindowMaximized);
}

// ok and cancel are filled while the row is built, so they can be connected as soon as this
// returns. The dialog owns both.
QHBoxLayout* TAppGuiHelper::AddOkCancelRow(QWidget& dialog, QBoxLayout& layout, const std::string& unit,
                                           QPushButton*& ok, QPushButton*& cancel) {
    return AddButtonRow(dialog, layout,
                        {{&ok, "btnOK", UIQ(unit + ".btnok", "OK"), true},
                         {&cancel, "btnCancel", UIQ(unit + ".btncancel", "Cancel")}});
}

// A lone button passed as first takes the right edge. In a parent 400 wide with buttons 80 wide,
// second goes to 400 - 80 - 10 = 310 and first to 310 - 10 - 80 = 220. Widths must be final before
// the call.
void TAppGuiHelper::ArrangeDialogButtons(QPushButton* first, QPushButton* second) {
    if (!first) return;
    if (!second) {
        second = first;
        first = nullptr;
    }
    QWidget* parent = second->parentWidget();
    if (!parent) return;
    const int gap = ScaleForMonitor(kDialogButtonGap, kLogicalPPI);
    const int secondLeft = parent->contentsRect().width() - second->width() - gap;
    second->move(secondLeft, second->y());
    if (first) first->move(secondLeft - gap - first->width(), first->y());
}

void TAppGuiHelper::AdjustButtons(QWidget&) {}

std::string TAppGuiHelper::TrimTrailingSpaces(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t lineStart = 0;
    // One step past the end handles a last line without a line end. In a CR LF pair each character
    // ends a line, the second an empty one, so both are kept.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            out.append(TrimRightChars(std::string_view(text).substr(lineStart, i - lineStart), " \t"));
            if (i < text.size()) out.push_back(text[i]);
            lineStart = i + 1;
        }
    }
    return out;
}

// Set the lexer first: its font and colours win over the editor's own and are set here only if it
// is present. Calling again after a settings change is fine, as the handler below is connected
// once.
void TAppGuiHelper::SetupCodeEditor(QsciScintilla& editor) {
    TConfig& cfg = Config();
    // No bookmarks: the symbol margin takes no clicks and shows nothing.
    editor.setMarginSensitivity(1, false);
    editor.setMarginWidth(1, 0);
    QFont font = editor.font();
    const QStringList families = QFontDatabase::families();
    bool found = false;
    for (const char* name : {"Menlo", "Andale Mono", "Consolas"}) {
        if (families.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) {
            font.setFamily(QString::fromLatin1(name));
            found = true;
            break;
        }
    }
    if (!found) font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    font.setPointSize(cfg.ScriptEditorFontSize > 0 ? cfg.ScriptEditorFontSize : 10);
    font.setStyleStrategy(QFont::PreferDefault);
    editor.setFont(font);
    if (QsciLexer* lexer = editor.lexer()) lexer->setFont(font);
    editor.setTabIndents(true);
    editor.setIndentationsUseTabs(false);
    editor.setTabWidth(cfg.ScriptEditorTabSize > 0 ? cfg.ScriptEditorTabSize : 2);
    // Past the end of a line the caret moves in virtual space.
    editor.SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
                         cfg.ScriptEditorScrollPastEol
                             ? static_cast<unsigned long>(QsciScintillaBase::SCVS_USERACCESSIBLE |
                                                          QsciScintillaBase::SCVS_RECTANGULARSELECTION)
                             : static_cast<unsigned long>(QsciScintillaBase::SCVS_NONE));
    // Trailing blanks go when a line is ended.
    if (!editor.property("TrimTrailingSpaces").toBool()) {
        // The property marks the editor as connected, so a second call adds no second handler. The
        // editor is also the context object, so the connection ends with it and the captured
        // reference cannot outlive it.
        editor.setProperty("TrimTrailingSpaces", true);
        QObject::connect(&editor, &QsciScintillaBase::SCN_CHARADDED, &editor, [&editor](int ch) {
            if (ch != '\n' && ch != '\r') return;
            int line = 0, index = 0;
            // The caret is already on the new line, so the ended one is line - 1. Its line end
            // stays, so line numbers hold and the caret can be put back. For "x = 1;" with two
            // blanks and a line feed, end is 8 and keep is 6, and columns 6 and 7 go.
            editor.getCursorPosition(&line, &index);
            if (line == 0) return;
            const QString prev = editor.text(line - 1);
            int end = static_cast<int>(prev.size());
            while (end > 0 && (prev[end - 1] == QLatin1Char('\n') || prev[end - 1] == QLatin1Char('\r'))) --end;
            int keep = end;
            while (keep > 0 && (prev[keep - 1] == QLatin1Char(' ') || prev[keep - 1] == QLatin1Char('\t'))) --keep;
            if (keep == end) return;
            editor.setSelection(line - 1, keep, line - 1, end);
            editor.removeSelectedText();
            editor.setCursorPosition(line, index);
        });
    }
    // No bindings on digit keys, and none with Ctrl for deleting a word, the rest of a line
    // or a whole line.
    QsciCommandSet* commands = editor.standardCommands();
    for (QsciCommand* cmd : commands->commands()) {
        const int keys[2] = {cmd->key(), cmd->alternateKey()};
        for (int k = 0; k < 2; ++k) {
            const int key = keys[k];
            if (key == 0) continue;
            // With the modifiers masked out, Ctrl+5 compares as Key_5, so digit bindings go
            // whatever is held with them. Only the matching key is cleared; the command's other
            // key stays.
            const int base = key & ~static_cast<int>(Qt::KeyboardModifierMask);
            bool drop = base >= Qt::Key_0 && base <= Qt::Key_9;
            const QsciCommand::Command c = cmd->command();
            if ((key & Qt::CTRL) && (c == QsciCommand::DeleteWordRight || c == QsciCommand::DeleteLineRight ||
                                     c == QsciCommand::LineDelete))
                drop = true;
            if (!drop) continue;
            if (k == 0) cmd->setKey(0);
            else cmd->setAlternateKey(0);
        }
    }
    ApplyCodeEditorTheme(editor);
}

// Call it again after ApplyColorScheme or a change of lexer. Paper and text come from the line
// edit palette, so the editor matches the input fields. Without a JavaScript lexer only the
// editor's own colours are set.
void TAppGuiHelper::ApplyCodeEditorTheme(QsciScintilla& editor) {
    const QPalette edit = QApplication::palette("QLineEdit");
    const QColor back = edit.color(QPalette::Base);
    const QColor text = edit.color(QPalette::Text);
    editor.setPaper(back);
    editor.setColor(text);
    editor.setMarginsBackgroundColor(back);
    editor.setMarginsForegroundColor(text);
    editor.setCaretForegroundColor(text);
    if (auto* js = qobject_cast<QsciLexerJavaScript*>(editor.lexer())) {
        const bool dark = IsDarkMode();
        js->setDefaultPaper(back);
        js->setPaper(back);
        js->setDefaultColor(text);
        // Every other style (operators, identifiers, numbers...) in the text colour, so
        // none stays black on a dark background.
        for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style)
            if (!js->description(style).isEmpty()) js->setColor(text, style);
        // These colours must follow the loop, which has just given the same styles the text
        // colour.
        const QColor comment = dark ? QColor(0xC6, 0xF0, 0xBF) : QColor(0x00, 0x80, 0x00);
        const QColor keyword = dark ? QColor(0x96, 0xB7, 0xDB) : QColor(0x00, 0x00, 0xFF);
        const QColor str = dark ? QColor(0xF0, 0xC2, 0xC1) : QColor(0x80, 0x00, 0x00);
        for (int style : {QsciLexerJavaScript::Comment, QsciLexerJavaScript::CommentLine, QsciLexerJavaScript::CommentDoc,
                          QsciLexerJavaScript::CommentLineDoc})
            js->setColor(comment, style);
        js->setColor(keyword, QsciLexerJavaScript::Keyword);
        for (int style : {QsciLexerJavaScript::DoubleQuotedString, QsciLexerJavaScript::SingleQuotedString})
            js->setColor(str, style);
        // Each font is read back from its style, so the family and size from SetupCodeEditor stay
        // and only the emphasis goes.
        for (int style : {QsciLexerJavaScript::Keyword, QsciLexerJavaScript::Operator}) {
            QFont f = js->font(style);
            f.setBold(false);
            f.setItalic(false);
            f.setUnderline(false);
            js->setFont(f, style);
        }
    }
}

// The language folder goes before the page and the query after it. A path that brings its own '?'
// gets no campaign values, yet the content can follow with '&', because a '?' is present either
// way.
std::string TAppGuiHelper::WebPageUrl(const std::string& path, const std::string& content) {
    std::string p = path;
    if (p.empty() || p[0] != '/') p = "/" + p;
    if (!TLang::IsEnglish()) p = "/lang/" + TLang::CurrentLanguage() + p;
    if (p.find('?') == std::string::npos) {
        char version[32];
        // A version number of 4070100 prints as 4.07: 4070100 / 1000000 is 4, and 407 % 100 is 7,
        // padded to two digits.
        std::snprintf(version, sizeof version, "%.1d.%.2d", kProgramVersion / 1000000, (kProgramVersion / 10000) % 100);
        p += std::string("?utm_source=") + "app-linux" + "&utm_medium=software&utm_campaign=morv_" + version;
    }
    if (!content.empty()) p += "&utm_content=" + UrlEncode(content);
    return std::string(kWebsiteBase) + p;
}

void TAppGuiHelper::OpenWebPage(const std::string& path, const std::string& content) {
    Prompts().OpenUrl(WebPageUrl(path, content));
}

void TAppGuiHelper::OpenHelpPage(const std::string& page, const std::string& content) {
    OpenWebPage("/user_guide/v4/" + page, content);
}

void TAppGuiHelper::SetHelpKeyword(QWidget& widget, const std::string& keyword) {
    widget.setProperty("HelpKeyword", ToQ(keyword));
}

// The nearest keyword wins: the search climbs from the control through its parents, and the form's
// own keyword is the last resort. A container can thus serve the fields inside it. With no keyword
// at all the guide's root address opens.
void TAppGuiHelper::ShowContextHelp(QWidget* form, QWidget* control) {
    if (!control) return;
    std::string keyword;
    for (QWidget* w = control; w && w != form; w = w->parentWidget()) {
        keyword = FromQ(w->property("HelpKeyword").toString());
        if (!keyword.empty()) break;
    }
    if (keyword.empty() && form) keyword = FromQ(form->property("HelpKeyword").toString());
    OpenHelpPage(keyword);
}

// A combo that already has items is left alone, so repeated calls keep the choice made. Read the
// number stored with an item, not its caption.
void TAppGuiHelper::FillApplyToCombo(QComboBox& combo) {
    if (combo.count() > 0) return;
    combo.addItem(ToQ(lang::txtname()), 0);
    combo.addItem(ToQ(lang::txtextension()), 1);
    combo.addItem(ToQ(lang::txtnameandextension()), 2);
    combo.setCurrentIndex(0);
}

// Refills on each call, so the captions can follow a language change. The mode must be read before
// clear() drops the items; it is then found again by its number.
void TAppGuiHelper::FillBatchModeCombo(QComboBox& combo) {
    int mode = 0;
    if (combo.currentIndex() >= 0) mode = combo.currentData().toInt();
    combo.clear();
    combo.addItem(ToQ(lang::txtbatchmoderename()), 0);
    combo.addItem(ToQ(lang::txtbatchmodemove()), 1);
    combo.addItem(ToQ(lang::txtbatchmodecopy()), 2);
    const int index = combo.findData(mode);
    combo.setCurrentIndex(index >= 0 ? index : 0);
}

// The name must match exactly, including case. Pass an empty combo, as items are appended; an
// unknown name then leaves the first item, UTF-8, selected.
void TAppGuiHelper::FillEncodingCombo(QComboBox& combo, const std::string& name) {
    // The encodings the text files of the dialogs are written in; ANSI is Windows-1252 here.
    combo.addItem(QStringLiteral("UTF-8"), QStringLiteral("UTF-8"));
    combo.addItem(QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16LE"));
    combo.addItem(QStringLiteral("Windows-1252"), QStringLiteral("Windows-1252"));
    int found = -1;
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemText(i) == ToQ(name)) found = i;
    if (found >= 0) combo.setCurrentIndex(found);
    if (combo.currentIndex() < 0) combo.setCurrentIndex(0);
}

// Items keep their brushes, so rows must be painted again after ApplyColorScheme. A row not yet in
// a list takes the application's text colour.
void TAppGuiHelper::PaintStatusRow(QTreeWidgetItem& row, bool good, int statusColumn) {
    static const QBrush kGood(QColor(0, 128, 0));
    const QTreeWidget* list = row.treeWidget();
    const QBrush text = list ? list->palette().brush(QPalette::Text) : QApplication::palette().brush(QPalette::Text);
    for (int c = 0; c < row.columnCount(); ++c)
        row.setForeground(c, good ? (c == statusColumn ? kGood : text) : QBrush(ItemErrorColor));
}

// Reads what GetColumnWidths wrote. A text with another number of values than the view has columns
// is ignored whole. "120,,80" gives three values, and the empty one leaves the second column as it
// is.
void TAppGuiHelper::SetColumnWidths(QTreeView& view, const std::string& text) {
    std::vector<std::string> values;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        values.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    QHeaderView* header = view.header();
    if (!header || static_cast<int>(values.size()) != header->count()) return;
    for (int i = 0; i < header->count(); ++i) {
        bool ok = false;
        const int w = QString::fromStdString(values[static_cast<size_t>(i)]).trimmed().toInt(&ok);
        if (!ok || w <= 0) continue;
        const int scaled = ScaleForMonitor(w, kLogicalPPI);
        // Widths that reach the view's own are skipped, so give the view its size before calling.
        if (scaled < view.width()) view.setColumnWidth(i, scaled);
    }
}

// A hidden column is written as 0, which SetColumnWidths skips, so the text keeps one value per
// column.
std::string TAppGuiHelper::GetColumnWidths(const QTreeView& view) {
    std::string out;
    const QHeaderView* header = view.header();
    const int n = header ? header->count() : 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += ",";
        out += std::to_string(MulDiv(view.columnWidth(i), kLogicalPPI, kLogicalPPI));
    }
    return out;
}

void TAppGuiHelper::SetImageList(std::vector<QIcon> images) { ImageList() = std::move(images); }

// An index outside the list, as every index is before SetImageList, leaves the icon unchanged.
void TAppGuiHelper::LoadButtonGlyph(QAbstractButton& button, int index) {
    const auto& images = ImageList();
    if (index < 0 || index >= static_cast<int>(images.size())) return;
    button.setIcon(images[static_cast<size_t>(index)]);
    button.setIconSize(QSize(16, 16));
}

// Each pair holds the light image, then the dark one. No number stands on both sides, so repeating
// a call changes nothing: 66 becomes 12 in dark mode, 12 stays 12, and light mode turns it back to
// 66. Keep this when adding pairs.
int TAppGuiHelper::ThemeImageIndex(int index, bool dark) {
    static constexpr std::pair<int, int> kPairs[] = {{66, 12}, {71, 19}, {75, 28}, {76, 29}, {54, 35}};
    for (const auto& [light, darkIndex] : kPairs) {
        if (dark && index == light) return darkIndex;
        if (!dark && index == darkIndex) return light;
    }
    return index;
}

// The new index is stored back, so the next scheme change starts from the image now shown. A
// widget that is not a button gets the index but no icon.
void TAppGuiHelper::ApplyThemeImageIndex(QWidget& control) {
    const QVariant v = control.property("ImageIndex");
    if (!v.isValid()) return;
    const int now = ThemeImageIndex(v.toInt(), IsDarkMode());
    control.setProperty("ImageIndex", now);
    if (auto* b = qobject_cast<QAbstractButton*>(&control)) LoadButtonGlyph(*b, now);
}

// The parent is null when no window of the program is active.
void TAppGuiHelper::ShowError(const std::string& text) {
    Prompts().MessageBox(QApplication::activeWindow(), AppTitle(), text,
                         TMsgDlgType::mtError, mbOK);
}

void TAppGuiHelper::ShowFieldNotValid(const std::string& labelText) { ShowError(FormatFieldNotValid(labelText)); }

}  // namespace morv
