#pragma once

#include "shells/win32/NoticeHandles.h"

#include <string_view>
#include <vector>
#include <windows.h>

// Pieces every window of the Win32 user interface is built from.

// Every length of this user interface is given at 96 dpi (100 %) and drawn at the dpi of the
// window's monitor: the program is per-monitor aware, so Windows does not stretch its bitmaps.
inline constexpr UINT kDesignDpi = 96;

// The dpi a window is drawn at: its monitor's (GetDpiForWindow, Windows 10 1607 and later), or
// the system's on older systems.
UINT WindowDpi(HWND window);

// A length, or a rectangle, given at 96 dpi, at the given dpi.
int Scaled(int pixels, UINT dpi);
RECT Scaled(const RECT& at, UINT dpi);

// The outer size of the window for a client area given at 96 dpi, client area and frame drawn at
// the given dpi.
SIZE FrameSize(HWND window, SIZE client, UINT dpi);

// Moves the child window with that identifier to the given place, in pixels of the parent's
// client area.
void PlaceChild(HWND parent, int id, const RECT& at);

// A font by face and character height in pixels at 96 dpi, made for the given dpi.
UniqueFont PixelFont(const wchar_t* face, int pixels, UINT dpi, bool bold = false);

// Gives the window the font and redraws it.
void SetFont(HWND window, HFONT font);

// Keeps the dialog manager of Windows 10 1703 and later from resizing the dialog and its controls
// and refitting their fonts when the dpi changes: the dialog does it itself on WM_DPICHANGED.
void ScaleDialogItself(HWND dialog);

// Moves the window to the rectangle WM_DPICHANGED suggests (its lParam).
void MoveToSuggested(HWND window, LPARAM suggested);

// An in-memory dialog template without controls, for DialogBoxIndirectParamW and
// CreateDialogIndirectParamW: the controls are made in WM_INITDIALOG, in pixels. Kept in DWORDs,
// which the template's DWORD fields need aligned.
std::vector<DWORD> DialogTemplate(DWORD style, DWORD extendedStyle, std::wstring_view title);

// A visible child control at the given place, with its identifier and font.
HWND CreateChild(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                 const RECT& at, int id, HFONT font);
