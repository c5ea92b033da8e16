/*
 * Routes dialogs through a replaceable service and implements the real one with Qt's dialogs.
 * Prompts picks the service on each call, so a replacement takes effect from the next call on. The
 * Qt implementation converts UTF-8 text at its edges and translates Qt's button and dialog results
 * into TModalResult values; the open and save dialogs get their filter from FilterToQt.
 */
#include "PromptService.h"
#include "QtText.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>
#include <algorithm>

namespace morv {

namespace {

// A function-local static is set up on first use, so a service can be set even during static
// initialisation.
TPromptService*& CurrentService() {
    static TPromptService* service = nullptr;
    return service;
}


}  // namespace

TPromptService& Prompts() {
    static TQtPromptService real;
    TPromptService* s = CurrentService();
    return s ? *s : real;
}

// Only the pointer is kept, so the service must outlive its use here or be replaced by null first.
void SetPromptService(TPromptService* service) { CurrentService() = service; }

std::string FilterToQt(const std::string& filter) {
    // Pairs of caption and pattern separated by '|'; the toolkit wants the captions only
    // when they carry the pattern, else "caption (pattern)".
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = filter.find('|', start);
        // The piece after the last '|' is added too, so an empty filter gives one empty part and
        // an empty result.
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::string out;
    // "Images|*.png;*.jpg" gives the parts "Images" and "*.png;*.jpg"; the semicolon becomes a
    // space and the entry reads "Images (*.png *.jpg)". A last caption with no pattern after it is
    // used as it is.
    for (size_t i = 0; i < parts.size(); i += 2) {
        std::string caption = parts[i];
        std::string pattern = i + 1 < parts.size() ? parts[i + 1] : std::string();
        for (char& c : pattern)
            if (c == ';') c = ' ';
        if (!out.empty()) out += ";;";
        if (pattern.empty() || caption.find("(" + pattern + ")") != std::string::npos) out += caption;
        else out += caption + " (" + pattern + ")";
    }
    return out;
}

int TQtPromptService::MessageBox(QWidget* parent, const std::string& title, const std::string& text,
                                 TMsgDlgType type, unsigned buttons) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (type) {
        case TMsgDlgType::mtWarning: icon = QMessageBox::Warning; break;
        case TMsgDlgType::mtError: icon = QMessageBox::Critical; break;
        case TMsgDlgType::mtConfirmation: icon = QMessageBox::Question; break;
        case TMsgDlgType::mtInformation: icon = QMessageBox::Information; break;
    }
    QMessageBox::StandardButtons qb;
    if (buttons & mbOK) qb |= QMessageBox::Ok;
    if (buttons & mbCancel) qb |= QMessageBox::Cancel;
    if (buttons & mbYes) qb |= QMessageBox::Yes;
    if (buttons & mbNo) qb |= QMessageBox::No;
    // A mask without a known button still gets OK, so the box has a button to answer it.
    if (!qb) qb = QMessageBox::Ok;
    // A lone CR is a line break in the boxes of this program.
    QString body = ToQ(text);
    // CRLF goes first, or its CR would become a second line break. The two CRs of an error text
    // end up as an empty line between heading and message.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, ToQ(title), body, qb, parent);
    switch (box.exec()) {
        case QMessageBox::Ok: return mrOK;
        case QMessageBox::Yes: return mrYes;
        case QMessageBox::No: return mrNo;
        default: return mrCancel;
    }
}

bool TQtPromptService::InputBox(QWidget* parent, const std::string& caption, const std::string& prompt,
                                std::string& value) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(ToQ(caption));
    dialog.setLabelText(ToQ(prompt));
    dialog.setTextValue(ToQ(value));
    // Wide enough for its title (with room for the window buttons) and a usable field.
    const int titleWidth = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 140;
    // A title 300 pixels wide asks for 440, which lies within the limits of 360 and 720 and leaves
    // the field 416.
    const int width = std::min(std::max(360, titleWidth), 720);
    // The box's layout sizes it from its controls: the field carries the width.
    if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMinimumWidth(width - 24);
    else dialog.setMinimumWidth(width);
    // On cancel, value keeps the caller's default.
    if (dialog.exec() != QDialog::Accepted) return false;
    value = FromQ(dialog.textValue());
    return true;
}

std::vector<std::string> TQtPromptService::OpenFiles(QWidget* parent, const TFileDialogRequest& r) {
    std::vector<std::string> out;
    const QString filter = ToQ(FilterToQt(r.Filter));
    if (r.MultiSelect) {
        for (const QString& f : QFileDialog::getOpenFileNames(parent, ToQ(r.Title), ToQ(r.InitialFolder), filter))
            out.push_back(FromQ(f));
    } else {
        QString f = QFileDialog::getOpenFileName(parent, ToQ(r.Title), ToQ(r.InitialFolder), filter);
        if (!f.isEmpty()) out.push_back(FromQ(f));
    }
    return out;
}

std::string TQtPromptService::SaveFile(QWidget* parent, const TFileDialogRequest& r) {
    QFileDialog dlg(parent, ToQ(r.Title), ToQ(r.InitialFolder), ToQ(FilterToQt(r.Filter)));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    if (!r.OverwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!r.DefaultExt.empty()) dlg.setDefaultSuffix(ToQ(r.DefaultExt[0] == '.' ? r.DefaultExt.substr(1) : r.DefaultExt));
    if (!r.FileName.empty()) dlg.selectFile(ToQ(r.FileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return FromQ(dlg.selectedFiles().first());
}

std::string TQtPromptService::SelectFolder(QWidget* parent, const std::string& title, const std::string& folder) {
    return FromQ(QFileDialog::getExistingDirectory(parent, ToQ(title), ToQ(folder)));
}

// Qt's Rejected is 0, which would read as mrNone, so it is mapped to mrCancel; Accepted is 1 and
// already equals mrOK.
int TQtPromptService::ShowModal(QDialog& dialog) {
    int r = dialog.exec();
    // A dialog closed by its window's close box or Escape ends as cancelled.
    return r == QDialog::Rejected ? mrCancel : r;
}

void TQtPromptService::OpenUrl(const std::string& url) {
    // fromUserInput takes an address without a scheme as well as an absolute local path.
    QUrl u = QUrl::fromUserInput(ToQ(url));
    QDesktopServices::openUrl(u);
}

}  // namespace morv
