/*
 * Finds out whether the desktop prefers a dark theme. IsWindowsDarkTheme tries its sources in
 * order: the query set by the program, the desktop portal over D-Bus, the gsettings tool and at
 * last the lightness of the remembered platform palette. The portal and gsettings return an empty
 * optional when they have no answer, which passes the question on. The query and the palette live
 * in function-local statics shared by all calls.
 */
#include "SystemTheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

namespace morv {

namespace {

std::function<bool()>& Override() {
    static std::function<bool()> query;
    return query;
}

std::optional<QPalette>& PlatformPalette() {
    static std::optional<QPalette> palette;
    return palette;
}

// Applies to the portal call and to the gsettings run separately; each blocks the caller while it
// waits.
constexpr int kQueryTimeoutMs = 300;

// A session bus is there: its address is set, or the default socket in the runtime folder
// exists. Without one no connection is tried, so a start without a bus loses no time.
bool SessionBusPresent() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// 1 dark, 0 light, empty for no preference or no answer.
std::optional<bool> AskPortal() {
    if (!SessionBusPresent()) return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    msg << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    QDBusMessage reply = bus.call(msg, QDBus::Block, kQueryTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    QVariant v = reply.arguments().first();
    // The value comes wrapped in one or two variants.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    if (!ok) return std::nullopt;
    if (scheme == 1) return true;
    if (scheme == 2) return false;
    return std::nullopt;
}

std::optional<bool> AskGSettings() {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (exe.isEmpty() || !SessionBusPresent()) return std::nullopt;
    QProcess p;
    p.start(exe, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme")});
    // False also when the program could not be started. A killed process gets 100 ms to end before
    // its QProcess is destroyed.
    if (!p.waitForFinished(kQueryTimeoutMs)) {
        p.kill();
        p.waitForFinished(100);
        return std::nullopt;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // The tool prints the value in quotes, so the text is searched rather than compared. "default"
    // matches neither and leaves the choice to the palette.
    if (out.contains(QStringLiteral("prefer-dark"))) return true;
    if (out.contains(QStringLiteral("prefer-light"))) return false;
    return std::nullopt;
}

bool PaletteIsDark() {
    if (!PlatformPalette()) RememberPlatformPalette();
    const QPalette& p = PlatformPalette() ? *PlatformPalette() : QPalette();
    // Lightness runs from 0 to 255: a window colour of #202020 has 32 and counts as dark.
    return p.color(QPalette::Window).lightness() < 128;
}

}  // namespace

void RememberPlatformPalette() {
    // The first palette stays, so this must run before the program sets colours of its own. Before
    // the application object exists nothing is stored, and a later call can still do it.
    if (!PlatformPalette() && qApp) PlatformPalette() = QGuiApplication::palette();
}

void SetSystemDarkThemeQuery(std::function<bool()> query) { Override() = std::move(query); }

bool IsWindowsDarkTheme() {
    if (Override()) return Override()();
    // The test is for an answer, not for dark: a light answer (false) ends the search too.
    if (auto portal = AskPortal()) return *portal;
    if (auto gs = AskGSettings()) return *gs;
    return PaletteIsDark();
}

}  // namespace morv
