#pragma once
// The program's own colour schemes: the Fusion style with a dark or a light palette,
// chosen once at start from the "colormode" setting.
#include <string>

namespace morv {

// How the colour scheme is chosen.
enum class TPreferredAppMode : int { pamDefault = 0, pamAllowDark = 1, pamForceDark = 2, pamForceLight = 3 };

// "dark" force-dark, "light" force-light, any other text (compared exactly) allow-dark.
TPreferredAppMode ColorModeToPreferredMode(const std::string& colorMode);
// The mode chosen at start (allow-dark until set).
TPreferredAppMode PreferredAppMode();
void SetPreferredAppMode(TPreferredAppMode mode);
// Dark for force-dark, light for force-light, otherwise the desktop's own scheme.
bool DarkModeFor(TPreferredAppMode mode, bool systemDark);
// Puts the application into the Fusion style with the palette of the chosen scheme.
void ApplyDarkStyle();

}  // namespace morv
