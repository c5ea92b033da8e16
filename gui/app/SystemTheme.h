#pragma once
// Whether the desktop's own colour scheme is dark.
#include <functional>

namespace morv {

// The desktop prefers a dark scheme: the settings portal on the session bus (asked only
// when a bus is there, with a short time-out), else GNOME's "color-scheme" through
// gsettings, else the lightness of the toolkit's palette as the platform gave it.
bool IsWindowsDarkTheme();
// Answers IsWindowsDarkTheme from the function instead (tests); an empty one restores
// the desktop query.
void SetSystemDarkThemeQuery(std::function<bool()> query);
// Keeps the toolkit's palette as the platform gave it, before the program sets its own.
// Called once the application object exists.
void RememberPlatformPalette();

}  // namespace morv
