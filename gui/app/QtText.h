#pragma once
// Texts between the system (UTF-8 std::string) and the toolkit (QString).
#include <QString>
#include <string>
#include <string_view>

#include "lang.h"

namespace morv {

inline QString ToQ(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQ(const QString& s) { return s.toUtf8().toStdString(); }
// The current text of a UI string of a form unit ("aboutu.btnclose"), registered with its
// English default on first use.
inline QString UIQ(std::string_view name, std::string_view english) { return ToQ(UIText(name, english)); }

// The application's title, under which its message boxes stand.
std::string AppTitle();

}  // namespace morv
