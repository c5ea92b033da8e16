/*
 * Gives the application a fixed look that does not depend on the desktop's palette. The mode kept
 * in Mode is combined with the desktop's scheme to a single dark or light decision, and
 * ApplyDarkStyle uses that decision for both the palette and the icon theme. The mode is read only
 * when ApplyDarkStyle runs, so SetPreferredAppMode has to come first, and a later change shows
 * only after another call.
 */
#include "DarkStyle.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>

#include "SystemTheme.h"

namespace morv {

namespace {

// One shared value, created on first use, so it is ready however early another unit asks for it.
TPreferredAppMode& Mode() {
    static TPreferredAppMode mode = TPreferredAppMode::pamAllowDark;
    return mode;
}

// Window, field and button backgrounds are three different greys, with fields the darkest, so that
// they stand apart.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(0x2B, 0x2B, 0x2B), base(0x1E, 0x1E, 0x1E), text(0xE8, 0xE8, 0xE8);
    const QColor button(0x35, 0x35, 0x35), disabled(0x80, 0x80, 0x80), highlight(0x2F, 0x65, 0xCA);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x48, 0x48, 0x48));
    p.setColor(QPalette::Midlight, QColor(0x3E, 0x3E, 0x3E));
    p.setColor(QPalette::Mid, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::Dark, QColor(0x19, 0x19, 0x19));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x60, 0xD0, 0xFF));
    p.setColor(QPalette::LinkVisited, QColor(0xB0, 0x90, 0xFF));
    // The calls above set a colour for all states at once, so the disabled colours must follow
    // them or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    // A disabled field takes the window's colour and so no longer looks editable.
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    return p;
}

// Sets the same roles as DarkPalette. A role set in only one of them would keep Qt's default
// colour in the other scheme.
QPalette LightPalette() {
    QPalette p;
    const QColor window(0xF0, 0xF0, 0xF0), text(0x1A, 0x1A, 0x1A), disabled(0x9A, 0x9A, 0x9A);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0xE6, 0xE6, 0xE6));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xE3, 0xE3, 0xE3));
    p.setColor(QPalette::Mid, QColor(0xA0, 0xA0, 0xA0));
    p.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Shadow, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x00, 0x00, 0xFF));
    p.setColor(QPalette::LinkVisited, QColor(0x80, 0x00, 0x80));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Base, window);  // a disabled field greyed as in the dark scheme
    return p;
}

}  // namespace

// The comparison is case-sensitive, so "Dark" follows the desktop just as an empty setting does.
TPreferredAppMode ColorModeToPreferredMode(const std::string& colorMode) {
    if (colorMode == "dark") return TPreferredAppMode::pamForceDark;
    if (colorMode == "light") return TPreferredAppMode::pamForceLight;
    return TPreferredAppMode::pamAllowDark;
}

TPreferredAppMode PreferredAppMode() { return Mode(); }
void SetPreferredAppMode(TPreferredAppMode mode) { Mode() = mode; }

bool DarkModeFor(TPreferredAppMode mode, bool systemDark) {
    switch (mode) {
        case TPreferredAppMode::pamForceDark: return true;
        case TPreferredAppMode::pamForceLight: return false;
        // Covers both pamDefault and pamAllowDark.
        default: return systemDark;
    }
}

void ApplyDarkStyle() {
    // Comes first, because the style and palette set below replace what the application got from
    // the platform.
    RememberPlatformPalette();
    const bool dark = DarkModeFor(Mode(), IsWindowsDarkTheme());
    // The application takes ownership of the style. If Fusion cannot be created, the current style
    // stays and only the palette changes.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setPalette(dark ? DarkPalette() : LightPalette());
    // Theme icons: the desktop's theme, else (a bare X server) Breeze in the scheme's shade,
    // looked for in the system's data folders also where the platform does not name them.
    QStringList paths = QIcon::themeSearchPaths();
    // The built-in folders apply only when the variable is not set.
    const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    // Added behind the existing paths, so those keep precedence, and a folder already listed is
    // not added twice.
    for (const QString& d : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!paths.contains(d + QStringLiteral("/icons"))) paths << d + QStringLiteral("/icons");
    QIcon::setThemeSearchPaths(paths);
    const QString desktopTheme = QIcon::themeName();
    // "hicolor" is the common base theme that others fall back on, so it counts as no choice by
    // the desktop.
    if (desktopTheme.isEmpty() || desktopTheme == QLatin1String("hicolor"))
        QIcon::setThemeName(dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze"));
    // Set in either case, so icons the desktop's own theme lacks can still come from Breeze.
    QIcon::setFallbackThemeName(dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze"));
}

}  // namespace morv
