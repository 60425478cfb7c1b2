#pragma once

#include "ui/win32/Win32NoticeHandles.h"

#include <string_view>
#include <vector>
#include <windows.h>

// Pieces every window of the Win32 user interface is built from.

// A font by face and character height in pixels (the sizes are given at 96 dpi).
UniqueFont PixelFont(const wchar_t* face, int pixels, bool bold = false);

// An in-memory dialog template without controls, for DialogBoxIndirectParamW and
// CreateDialogIndirectParamW: the controls are made in WM_INITDIALOG, in pixels. Kept in DWORDs,
// which the template's DWORD fields need aligned.
std::vector<DWORD> DialogTemplate(DWORD style, DWORD extendedStyle, std::wstring_view title);

// A visible child control at the given place, with its identifier and font.
HWND CreateChild(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                 const RECT& at, int id, HFONT font);
