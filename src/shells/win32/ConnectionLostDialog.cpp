#include "shells/win32/ConnectionLostDialog.h"

#include "os/windows/Wide.h"
#include "shells/win32/WindowParts.h"

#include <algorithm>
#include <commctrl.h>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kCountdownSeconds = 2;
constexpr UINT kTickMs = 1000;
constexpr UINT_PTR kTimer1Id = 1;
constexpr UINT_PTR kSwallowF4SubclassId = 0xC4B3;
constexpr int kClientWidth = 645;
constexpr int kClientHeight = 230;
constexpr RECT kButton1At{448, 157, 448 + 161, 157 + 65};
constexpr RECT kButton2At{321, 157, 321 + 121, 157 + 65};
// Sized for Tahoma; grown to the text where a wider font stands in for it.
constexpr POINT kLabel1At{18, 24};
constexpr SIZE kLabel1Size{345, 24};

std::wstring CountdownCaption(int seconds) {
    return L"Reconectar em (" + std::to_wstring(seconds) + L"s)";
}

bool IsF4KeyDown(UINT message, WPARAM key) {
    return (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && key == VK_F4;
}

// The size the text takes in the font, in pixels.
SIZE TextExtent(HWND window, HFONT font, std::wstring_view text) {
    SIZE size{};
    const WindowDc dc(window);
    HGDIOBJ previous = ::SelectObject(dc.Get(), font);
    ::GetTextExtentPoint32W(dc.Get(), text.data(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc.Get(), previous);
    return size;
}

} // namespace

Win32ConnectionLostDialog::Win32ConnectionLostDialog(ApplicationControl& application)
    : m_application(application) {
    // A frame with a title but no title-bar buttons and no window menu, on a resizable border;
    // not visible until shown.
    const std::vector<DWORD> dialogTemplate =
        DialogTemplate(WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, WideFromUtf8("Conexão perdida"));
    ::CreateDialogIndirectParamW(
        ::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
        nullptr, &Win32ConnectionLostDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

Win32ConnectionLostDialog::~Win32ConnectionLostDialog() {
    // The window goes first, while everything its handlers touch is still there.
    m_window.reset();
}

bool Win32ConnectionLostDialog::IsVisible() const {
    return ::IsWindowVisible(m_window.get()) != FALSE;
}

void Win32ConnectionLostDialog::Show() {
    HWND window = m_window.get();
    // The middle of the whole desktop, all monitors together.
    RECT frame{};
    ::GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    ::SetWindowPos(window, nullptr, left + (::GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2,
                   top + (::GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window, SW_SHOW);
    ::SetForegroundWindow(window);
    FormShow();
}

void Win32ConnectionLostDialog::ShowModal() {
    Show();
    MSG message{};
    while (IsVisible() && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!::IsDialogMessageW(m_window.get(), &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    if (message.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(message.wParam));
    }
}

void Win32ConnectionLostDialog::FormShow() {
    Tempo = kCountdownSeconds;
    // Setting the timer again restarts its interval.
    ::SetTimer(m_window.get(), kTimer1Id, kTickMs, nullptr);
    m_timerRunning = true;
}

void Win32ConnectionLostDialog::Timer1Timer() {
    --Tempo;
    ::SetDlgItemTextW(m_window.get(), kButton1Id, CountdownCaption(Tempo).c_str());
    if (Tempo == 0) {
        ::KillTimer(m_window.get(), kTimer1Id);
        m_timerRunning = false;
        // A press of "Reconectar", through the dialog as a click would come.
        ::SendMessageW(m_window.get(), WM_COMMAND, MAKEWPARAM(kButton1Id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(m_window.get(), kButton1Id)));
    }
    ProcessPendingMessages();
}

void Win32ConnectionLostDialog::Button1Click() {
    ::ShowWindow(m_window.get(), SW_HIDE);
}

void Win32ConnectionLostDialog::Button2Click() {
    m_application.Terminate();
    // Ends the process here: no window is destroyed, no exit handler runs, nothing is released.
    ::TerminateProcess(::GetCurrentProcess(), 0);
    // Reached only if TerminateProcess failed: the process still ends, with status 0.
    ::ExitProcess(0);
}

void Win32ConnectionLostDialog::ProcessPendingMessages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (message.message == WM_QUIT) {
            // Left for the loop that owns it.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (!::IsDialogMessageW(m_window.get(), &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

INT_PTR CALLBACK Win32ConnectionLostDialog::DialogProc(HWND window, UINT message, WPARAM wParam,
                                                       LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* self = reinterpret_cast<Win32ConnectionLostDialog*>(lParam);
        self->m_window.reset(window);
        ScaleDialogItself(window);
        self->CreateControls(window);
        // No focus yet: the dialog manager gives it to Button1, the first in the tab order, when
        // the dialog is first activated.
        return FALSE;
    }
    auto* self =
        reinterpret_cast<Win32ConnectionLostDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    if (IsF4KeyDown(message, wParam)) {
        // F4 with any modifiers is swallowed, which also keeps Alt+F4 from closing the dialog.
        return TRUE;
    }
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimer1Id) {
            self->Timer1Timer();
        }
        return TRUE;
    case WM_COMMAND:
        // IDCANCEL, which the dialog manager sends for Escape, is ignored: no cancel button.
        if (LOWORD(wParam) == kButton1Id) {
            self->Button1Click();
        } else if (LOWORD(wParam) == kButton2Id) {
            self->Button2Click();
        }
        return TRUE;
    case WM_CLOSE:
        // A close request from outside (the dialog offers none) only hides it.
        self->Button1Click();
        return TRUE;
    case WM_DPICHANGED:
        // Moved to a monitor of another scale, or the scale changed.
        self->ApplyDpi(window, HIWORD(wParam));
        MoveToSuggested(window, lParam);
        return TRUE;
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
    case WM_CTLCOLORSTATIC: {
        ::SetBkColor(reinterpret_cast<HDC>(wParam), RGB(0xFF, 0xFF, 0xFF));
        return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
    }
    case WM_NCDESTROY:
        ::KillTimer(window, kTimer1Id);
        self->m_timerRunning = false;
        // Destroyed by the object's end; nothing may call back into it afterwards.
        ::SetWindowLongPtrW(window, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

LRESULT CALLBACK Win32ConnectionLostDialog::SwallowF4Proc(HWND window, UINT message, WPARAM wParam,
                                                          LPARAM lParam, UINT_PTR /*id*/,
                                                          DWORD_PTR /*data*/) {
    // Keys pressed while a button has the focus go to the button: F4 is swallowed there as well,
    // so that Alt+F4 never closes the dialog.
    if (IsF4KeyDown(message, wParam)) {
        return 0;
    }
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(window, &Win32ConnectionLostDialog::SwallowF4Proc,
                               kSwallowF4SubclassId);
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

void Win32ConnectionLostDialog::CreateControls(HWND window) {
    CreateChild(window, WC_STATICW, WideFromUtf8("Conexão com a base de dados perdida").c_str(),
                SS_LEFT | SS_NOPREFIX, RECT{}, kLabel1Id, nullptr);
    // Made in tab order: Button1 ("Reconectar") first, then Button2 ("Finalizar") left of it.
    HWND button1 = CreateChild(window, WC_BUTTONW, L"Reconectar", WS_TABSTOP | BS_DEFPUSHBUTTON,
                               RECT{}, kButton1Id, nullptr);
    HWND button2 = CreateChild(window, WC_BUTTONW, L"Finalizar", WS_TABSTOP | BS_PUSHBUTTON, RECT{},
                               kButton2Id, nullptr);
    for (HWND button : {button1, button2}) {
        ::SetWindowSubclass(button, &Win32ConnectionLostDialog::SwallowF4Proc, kSwallowF4SubclassId,
                            0);
    }
    const UINT dpi = WindowDpi(window);
    ApplyDpi(window, dpi);
    const SIZE frame = FrameSize(window, {kClientWidth, kClientHeight}, dpi);
    ::SetWindowPos(window, nullptr, 0, 0, frame.cx, frame.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32ConnectionLostDialog::ApplyDpi(HWND window, UINT dpi) {
    // The controls take the new fonts before the old ones go.
    UniqueFont font = PixelFont(L"Tahoma", 11, dpi);
    UniqueFont labelFont = PixelFont(L"Tahoma", 20, dpi);
    HWND label = ::GetDlgItem(window, kLabel1Id);
    SetFont(label, labelFont.get());
    SetFont(::GetDlgItem(window, kButton1Id), font.get());
    SetFont(::GetDlgItem(window, kButton2Id), font.get());
    m_font = std::move(font);
    m_labelFont = std::move(labelFont);

    wchar_t text[128] = {};
    ::GetWindowTextW(label, text, static_cast<int>(std::size(text)));
    const SIZE extent = TextExtent(window, m_labelFont.get(), text);
    const int left = Scaled(kLabel1At.x, dpi);
    const int top = Scaled(kLabel1At.y, dpi);
    PlaceChild(window, kLabel1Id,
               RECT{left, top, left + std::max<int>(Scaled(kLabel1Size.cx, dpi), extent.cx),
                    top + std::max<int>(Scaled(kLabel1Size.cy, dpi), extent.cy)});
    PlaceChild(window, kButton1Id, Scaled(kButton1At, dpi));
    PlaceChild(window, kButton2Id, Scaled(kButton2At, dpi));
}
