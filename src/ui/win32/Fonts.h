#pragma once
// The window's two fonts, "ＭＳ ゴシック" and "ＭＳ 明朝", at 13 pixels and the
// monitor's DPI; where a face is not installed, the system's Japanese UI font.
#include <windows.h>

#include <functional>
#include <string>

#include "ui/Widgets.h"
#include "ui/win32/Handles.h"

namespace tokoroya::ui::win32 {

inline constexpr int kFontPixelHeight = 13;

// The face name the program asks for.
std::wstring requestedFaceName(FontFace face);

// True when a font family of this name is installed.
bool isFontInstalled(const std::wstring& faceName);

// The requested face if it is installed, otherwise the system's Japanese UI
// font: the first installed of "Meiryo UI", "Yu Gothic UI" and
// "MS UI Gothic", otherwise `defaultFace`.
std::wstring chooseFaceName(FontFace face, const std::function<bool(const std::wstring&)>& installed,
                            const std::wstring& defaultFace);

// chooseFaceName over the installed fonts, with the default GUI font last.
std::wstring installedFaceName(FontFace face);

// A Shift-JIS font of `faceName` whose characters are `pixelHeight96`
// pixels high at 96 DPI, scaled to `dpi`.
FontHandle createFont(const std::wstring& faceName, int pixelHeight96, int dpi);

} // namespace tokoroya::ui::win32
