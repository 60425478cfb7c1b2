#include "shells/win32/CnpjDialog.h"

#include "common/MessageTexts.h"
#include "common/SoNumeros.h"
#include "os/windows/Wide.h"
#include "shells/win32/CnpjMaskEdit.h"
#include "shells/win32/WindowParts.h"

#include <commctrl.h>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kCnpjDigits = 14;
constexpr int kClientWidth = 472;
constexpr int kClientHeight = 242;
constexpr RECT kPanel{84, 48, 84 + 300, 48 + 50};
// The caption runs across the top of the panel and the entry takes the rest of it, both inside
// its border.
constexpr RECT kConnectBtnAt{137, 154, 137 + 199, 154 + 40};
constexpr RECT kLabelCnpjAt{kPanel.left + 8, kPanel.top + 3, kPanel.right - 8, kPanel.top + 17};
constexpr RECT kEdtCnpjAt{kPanel.left + 8, kPanel.top + 17, kPanel.right - 8, kPanel.bottom - 2};
constexpr int kFocusInset = 3;
constexpr int kPanelRounding = 5;
constexpr COLORREF kPanelBorder = RGB(0xE1, 0xE1, 0xE1);
constexpr COLORREF kLabelColour = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kButtonColour = RGB(0x00, 0x72, 0xC6);
constexpr COLORREF kButtonPressedColour = RGB(0x80, 0xB6, 0xEC);
constexpr COLORREF kButtonDisabledColour = RGB(0xB6, 0xB6, 0xB6);
constexpr UINT_PTR kHandCursorSubclassId = 0xC4B2;
constexpr UINT kTakeForegroundMessage = WM_APP + 1;

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
using UniqueGdiObject = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, GdiObjectDeleter>;

// Selects an object into a device context for the scope's lifetime.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(::SelectObject(dc, object)) {}
    ~SelectedObject() { ::SelectObject(m_dc, m_previous); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// BeginPaint and EndPaint for the scope's lifetime.
class PaintScope {
public:
    explicit PaintScope(HWND window) : m_window(window), m_dc(::BeginPaint(window, &m_paint)) {}
    ~PaintScope() { ::EndPaint(m_window, &m_paint); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC Dc() const { return m_dc; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
    HDC m_dc;
};

LRESULT CALLBACK HandCursorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                UINT_PTR /*id*/, DWORD_PTR /*data*/) {
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
        // IDC_HAND, spelt for the wide function whatever UNICODE says.
        ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));
        return TRUE;
    }
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(window, &HandCursorProc, kHandCursorSubclassId);
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// Sizes the window for its client area at its dpi and puts it in the middle of the desktop's
// work area.
void SizeAndCentre(HWND window, UINT dpi) {
    const SIZE frame = FrameSize(window, {kClientWidth, kClientHeight}, dpi);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ::SetWindowPos(window, nullptr, work.left + (work.right - work.left - frame.cx) / 2,
                   work.top + (work.bottom - work.top - frame.cy) / 2, frame.cx, frame.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

Win32CnpjDialog::Win32CnpjDialog(MessageBoxes& messages) : m_messages(messages) {}

Win32CnpjDialog::~Win32CnpjDialog() = default;

void Win32CnpjDialog::SetEntryText(const std::string& text) {
    m_mask.SetText(text);
}

std::string Win32CnpjDialog::EntryText() const {
    return m_mask.Text();
}

void Win32CnpjDialog::ShowModal() {
    // A resizable tool window whose only title-bar button is the close box. It has a taskbar
    // button all the same: the first run's dialog is the one thing of the agent's on screen, and
    // window managers that give no focus to a new window without one (Wine's under openbox)
    // would leave the operator's keys going elsewhere.
    const std::vector<DWORD> dialogTemplate = DialogTemplate(
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFOREGROUND,
        WS_EX_TOOLWINDOW | WS_EX_APPWINDOW, WideFromUtf8("Informe o CNPJ"));
    ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                              reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()), nullptr,
                              &Win32CnpjDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    m_boxOwner.reset();
    m_entry.reset();
}

INT_PTR CALLBACK Win32CnpjDialog::DialogProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        ScaleDialogItself(window);
    }
    auto* self = reinterpret_cast<Win32CnpjDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    switch (message) {
    case WM_INITDIALOG:
        self->CreateControls(window);
        SizeAndCentre(window, self->m_dpi);
        self->m_boxOwner.emplace(window);
        // "Entrar" heads the tab order and has the focus when the dialog shows; the dialog takes
        // the foreground once it is on screen.
        ::SetFocus(::GetDlgItem(window, kConnectBtnId));
        ::PostMessageW(window, kTakeForegroundMessage, 0, 0);
        return FALSE;
    case kTakeForegroundMessage:
        // The operator's keys must reach it: the agent has no other window on screen to give it
        // the foreground (a first-run box has just closed, or the tray menu).
        ::SetForegroundWindow(window);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kConnectBtnId) {
            self->ConnectBtnClick(window);
        }
        // IDCANCEL, which the dialog manager sends for Escape, is ignored on purpose.
        return TRUE;
    case WM_DPICHANGED:
        // Moved to a monitor of another scale, or the scale changed.
        self->ApplyDpi(window, HIWORD(wParam));
        MoveToSuggested(window, lParam);
        return TRUE;
    case WM_CLOSE:
        // The close box ends the showing at once, without any check.
        ::EndDialog(window, IDCANCEL);
        return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
        return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, kLabelColour);
        ::SetBkColor(dc, RGB(0xFF, 0xFF, 0xFF));
        return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
    }
    case WM_PAINT: {
        // The rounded panel around the caption and the entry.
        const PaintScope paint(window);
        const UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, kPanelBorder));
        const SelectedObject selectedPen(paint.Dc(), pen.get());
        const SelectedObject selectedBrush(paint.Dc(), ::GetStockObject(WHITE_BRUSH));
        const RECT panel = Scaled(kPanel, self->m_dpi);
        const int rounding = Scaled(kPanelRounding * 2, self->m_dpi);
        ::RoundRect(paint.Dc(), panel.left, panel.top, panel.right, panel.bottom, rounding,
                    rounding);
        return TRUE;
    }
    case WM_DRAWITEM:
        if (wParam == static_cast<WPARAM>(kConnectBtnId)) {
            self->DrawConnectBtn(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void Win32CnpjDialog::CreateControls(HWND window) {
    // Made in tab order: the button first, then the entry; placed and given their fonts for the
    // window's dpi.
    HWND button = CreateChild(window, WC_BUTTONW, L"Entrar", WS_TABSTOP | BS_OWNERDRAW, RECT{},
                              kConnectBtnId, nullptr);
    ::SetWindowSubclass(button, &HandCursorProc, kHandCursorSubclassId, 0);
    CreateChild(window, WC_STATICW, L"CNPJ", SS_LEFT | SS_NOPREFIX, RECT{}, kLabelCnpjId, nullptr);
    HWND edit = CreateChild(window, WC_EDITW, L"", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, RECT{},
                            kEdtCnpjId, nullptr);
    m_entry = std::make_unique<CnpjMaskEdit>(edit, m_mask);
    ApplyDpi(window, WindowDpi(window));
}

void Win32CnpjDialog::ApplyDpi(HWND window, UINT dpi) {
    m_dpi = dpi;
    // The controls take the new fonts before the old ones go.
    UniqueFont labelFont = PixelFont(L"Lucida Sans Unicode", 11, dpi);
    UniqueFont editFont = PixelFont(L"Lucida Sans Unicode", 20, dpi);
    UniqueFont buttonFont = PixelFont(L"Segoe UI", 17, dpi, true);
    SetFont(::GetDlgItem(window, kConnectBtnId), buttonFont.get());
    SetFont(::GetDlgItem(window, kLabelCnpjId), labelFont.get());
    SetFont(::GetDlgItem(window, kEdtCnpjId), editFont.get());
    m_labelFont = std::move(labelFont);
    m_editFont = std::move(editFont);
    m_buttonFont = std::move(buttonFont);
    PlaceChild(window, kConnectBtnId, Scaled(kConnectBtnAt, dpi));
    PlaceChild(window, kLabelCnpjId, Scaled(kLabelCnpjAt, dpi));
    PlaceChild(window, kEdtCnpjId, Scaled(kEdtCnpjAt, dpi));
    ::InvalidateRect(window, nullptr, TRUE);
}

void Win32CnpjDialog::ConnectBtnClick(HWND window) {
    if (SoNumeros(m_mask.Text()).size() == kCnpjDigits) {
        ::EndDialog(window, IDOK);
        return;
    }
    m_messages.ShowMessage(texts::kCnpjIncorrect);
}

void Win32CnpjDialog::DrawConnectBtn(const DRAWITEMSTRUCT& item) const {
    COLORREF colour = kButtonColour;
    if ((item.itemState & ODS_DISABLED) != 0) {
        colour = kButtonDisabledColour;
    } else if ((item.itemState & ODS_SELECTED) != 0) {
        colour = kButtonPressedColour;
    }
    const UniqueGdiObject brush(::CreateSolidBrush(colour));
    RECT area = item.rcItem;
    ::FillRect(item.hDC, &area, static_cast<HBRUSH>(brush.get()));
    const SelectedObject font(item.hDC, m_buttonFont.get());
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, RGB(0xFF, 0xFF, 0xFF));
    ::DrawTextW(item.hDC, L"Entrar", -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if ((item.itemState & ODS_FOCUS) != 0) {
        const int inset = Scaled(kFocusInset, m_dpi);
        ::InflateRect(&area, -inset, -inset);
        ::DrawFocusRect(item.hDC, &area);
    }
}
