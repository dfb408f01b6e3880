// What both pages read of the program's settings: the interface scale, the
// language and the folder the data files lie in.
#pragma once

#include <QString>

#include <cstdint>

namespace toliva {

// The interface scale of the main window's size step ("AppUISS" under
// "Software\Toliva\TBP": 1 .. 5 are 1.0, 1.25, 1.5, 1.75 and 2.0; any other
// value follows the screen's scale, logical dots per inch / 96, to the
// largest of those steps it reaches). Pages use the same scale as the main
// window so that they fit the panel the program lays out.
float PageScaleFromStep(int step, float screenScale);
// Reads the step from the registry (0 when missing) and applies it.
float ReadPageScale(float screenScale);

// "LanSel" under "Software\Toliva\Language" (default 2).
int ReadPageLanguage();
// The attribute of the language file for a language number: 2 "cn", else "en".
QString PageLanguageCode(int lanSel);

// The folder of the host program, with a trailing '/'.
QString HostProgramFolder();

// COLORREF (0x00BBGGRR) as an opaque ARGB value.
uint32_t ColorrefToArgb(uint32_t colorref);

}  // namespace toliva
