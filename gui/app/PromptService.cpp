#include "PromptService.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace morv {

namespace {

TPromptService*& CurrentService() {
    static TPromptService* service = nullptr;
    return service;
}

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace

TPromptService& Prompts() {
    static TQtPromptService real;
    TPromptService* s = CurrentService();
    return s ? *s : real;
}

void SetPromptService(TPromptService* service) { CurrentService() = service; }

std::string FilterToQt(const std::string& filter) {
    // Pairs of caption and pattern separated by '|'; the toolkit wants the captions only
    // when they carry the pattern, else "caption (pattern)".
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::string out;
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
    if (!qb) qb = QMessageBox::Ok;
    // A lone CR is a line break in the boxes of this program.
    QString body = Q(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, Q(title), body, qb, parent);
    switch (box.exec()) {
        case QMessageBox::Ok: return mrOK;
        case QMessageBox::Yes: return mrYes;
        case QMessageBox::No: return mrNo;
        default: return mrCancel;
    }
}

bool TQtPromptService::InputBox(QWidget* parent, const std::string& caption, const std::string& prompt,
                                std::string& value) {
    bool ok = false;
    QString text = QInputDialog::getText(parent, Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
    if (ok) value = S(text);
    return ok;
}

std::vector<std::string> TQtPromptService::OpenFiles(QWidget* parent, const TFileDialogRequest& r) {
    std::vector<std::string> out;
    const QString filter = Q(FilterToQt(r.Filter));
    if (r.MultiSelect) {
        for (const QString& f : QFileDialog::getOpenFileNames(parent, Q(r.Title), Q(r.InitialFolder), filter))
            out.push_back(S(f));
    } else {
        QString f = QFileDialog::getOpenFileName(parent, Q(r.Title), Q(r.InitialFolder), filter);
        if (!f.isEmpty()) out.push_back(S(f));
    }
    return out;
}

std::string TQtPromptService::SaveFile(QWidget* parent, const TFileDialogRequest& r) {
    QFileDialog dlg(parent, Q(r.Title), Q(r.InitialFolder), Q(FilterToQt(r.Filter)));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    if (!r.OverwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!r.DefaultExt.empty()) dlg.setDefaultSuffix(Q(r.DefaultExt[0] == '.' ? r.DefaultExt.substr(1) : r.DefaultExt));
    if (!r.FileName.empty()) dlg.selectFile(Q(r.FileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return S(dlg.selectedFiles().first());
}

std::string TQtPromptService::SelectFolder(QWidget* parent, const std::string& title, const std::string& folder) {
    return S(QFileDialog::getExistingDirectory(parent, Q(title), Q(folder)));
}

int TQtPromptService::ShowModal(QDialog& dialog) {
    int r = dialog.exec();
    // A dialog closed by its window's close box or Escape ends as cancelled.
    return r == QDialog::Rejected ? mrCancel : r;
}

void TQtPromptService::OpenUrl(const std::string& url) {
    QUrl u = QUrl::fromUserInput(Q(url));
    QDesktopServices::openUrl(u);
}

}  // namespace morv
