#pragma once
// Texts between the system (UTF-8 std::string) and the toolkit (QString).
#include <QString>
#include <string>
#include <string_view>

#include "lang.h"

// A UI string's name and English text in a table row, marked for the catalogue template.
#define UIN(name, english) name, english

namespace morv {

inline QString ToQ(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQ(const QString& s) { return s.toUtf8().toStdString(); }
// The current text of a UI string of a form unit ("aboutu.btnclose"), registered with its
// English default on first use.
inline QString UIQ(std::string_view name, std::string_view english) { return ToQ(UIText(name, english)); }

// A menu caption as a title or label: without the mnemonic marks ("&&" stays one "&").
inline QString PlainMenuText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// The application's title, under which its message boxes stand.
std::string AppTitle();

}  // namespace morv
