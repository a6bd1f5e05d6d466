/*
 * Picks a face name by probing installed families through a font enumeration on the screen DC,
 * then builds a font of that face scaled to a DPI. chooseFaceName takes the installed test as a
 * parameter, so its fallback order can run without real fonts. installedFaceName plugs in
 * isFontInstalled and the default GUI font's face.
 */
#include "ui/win32/Fonts.h"

#include <array>
#include <cwchar>

#include "ui/win32/Layout.h"

namespace tokoroya::ui::win32 {
namespace {

LOGFONTW logFontOf(const std::wstring& faceName)
{
    LOGFONTW font{};
    font.lfCharSet = SHIFTJIS_CHARSET;
    // At most LF_FACESIZE - 1 characters are copied, and the zeroed struct keeps the last slot
    // null, so a longer name is cut but stays terminated.
    wcsncpy(font.lfFaceName, faceName.c_str(), LF_FACESIZE - 1);
    return font;
}

int CALLBACK noteFamilyFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

std::wstring defaultGuiFaceName()
{
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    return font.lfFaceName;
}

} // namespace

std::wstring requestedFaceName(FontFace face)
{
    return face == FontFace::Mincho ? L"ＭＳ 明朝" : L"ＭＳ ゴシック";
}

bool isFontInstalled(const std::wstring& faceName)
{
    // A name that would be cut to fit lfFaceName counts as not installed rather than being probed
    // under a shortened name.
    if (faceName.empty() || faceName.size() >= LF_FACESIZE)
        return false;
    LOGFONTW wanted = logFontOf(faceName);
    // DEFAULT_CHARSET enumerates the family in any character set, so a face without Shift-JIS
    // still counts as installed.
    wanted.lfCharSet = DEFAULT_CHARSET;
    bool found = false;
    const ScreenDcHandle screen(GetDC(nullptr));
    EnumFontFamiliesExW(screen.get(), &wanted, noteFamilyFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

std::wstring chooseFaceName(FontFace face, const std::function<bool(const std::wstring&)>& installed,
                            const std::wstring& defaultFace)
{
    const std::wstring requested = requestedFaceName(face);
    if (installed(requested))
        return requested;
    for (const wchar_t* fallback : std::array{L"Meiryo UI", L"Yu Gothic UI", L"MS UI Gothic"}) {
        if (installed(fallback))
            return fallback;
    }
    // defaultFace comes back without being checked against `installed`.
    return defaultFace;
}

std::wstring installedFaceName(FontFace face)
{
    // The default GUI face is read on every call, even when the requested face turns out to be
    // installed.
    return chooseFaceName(face, isFontInstalled, defaultGuiFaceName());
}

FontHandle createFont(const std::wstring& faceName, int pixelHeight96, int dpi)
{
    LOGFONTW font = logFontOf(faceName);
    font.lfHeight = -scaleToDpi(pixelHeight96, dpi);  // negative: the characters' height, not the cell's
    font.lfWeight = FW_NORMAL;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    return FontHandle(CreateFontIndirectW(&font));
}

} // namespace tokoroya::ui::win32
