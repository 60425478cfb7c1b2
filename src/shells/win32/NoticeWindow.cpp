/*
 * Draws one notice as a dark popup that is never activated. It holds a caption, an optional text
 * and a close glyph, and is sized to its content at the window's dpi. The constructor creates the
 * window and labels and fits them, and Present shows it and starts the display timer. The timer or
 * a click on the glyph calls Close, which hides the window and posts a message to itself; only
 * when that message arrives does the owner's onClosed callback run. A dpi change refits the window
 * and calls onResized so the owner can restack.
 */
#include "shells/win32/NoticeWindow.h"

#include "os/windows/Wide.h"
#include "shells/win32/WindowParts.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr wchar_t kClassName[] = L"AgentNoticeWindow";
// The only timer a notice uses; Close kills it by this id so it cannot fire once the notice is
// hidden.
constexpr UINT_PTR kDisplayTimerId = 1;
// Posted to itself by a closing notice, so that the manager hears of it from the message loop.
constexpr UINT kClosedMessage = WM_APP + 1;

// These sizes are passed through Scaled with the window's dpi before use.
constexpr int kMinimumWidth = 220;
constexpr int kMinimumHeight = 50;
constexpr int kMarginLeft = 10;
constexpr int kMarginTop = 6;
constexpr int kMarginRight = 6;
constexpr int kMarginBottom = 10;
constexpr int kSpacing = 4;
constexpr int kCloseButtonPadding = 2;
// The dark flat skin.
constexpr COLORREF kBackground = RGB(0x1F, 0x1F, 0x1F);
constexpr COLORREF kBorder = RGB(0x3A, 0x3A, 0x3A);
constexpr COLORREF kTextColour = RGB(0xE6, 0xE6, 0xE6);
constexpr wchar_t kCloseGlyph[] = L"\u2715";
// Labels draw their text as it is: '&' is no mnemonic, tabs are expanded.
constexpr UINT kTextFormat = DT_CENTER | DT_NOPREFIX | DT_EXPANDTABS;

// The class uses DefWindowProcW because each window swaps in Procedure right after creation.
void RegisterNoticeClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass);
    }();
    // A failed registration stays cached as 0, so every later notice throws as well.
    if (atom == 0) {
        throw std::runtime_error("RegisterClassExW: " + WindowsErrorText(GetLastError()));
    }
}

// The room a text takes in a font; an empty one is one line high.
SIZE TextSize(HDC dc, HFONT font, const std::wstring& text) {
    const HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT bounds{0, 0, 0, 0};
    // With DT_CALCRECT nothing is drawn: DrawTextW grows the empty rectangle to the width of the
    // longest line and the height of all lines.
    if (!text.empty()) {
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
                  kTextFormat | DT_CALCRECT);
    }
    // The font was selected only for measuring, so the previous object is put back.
    SelectObject(dc, previous);
    return {bounds.right - bounds.left,
            std::max<LONG>(bounds.bottom - bounds.top, metrics.tmHeight)};
}

// The id, passed where a child window takes it, lets GetDlgItem and WM_CTLCOLORSTATIC find the
// label later.
HWND CreateLabel(HWND parent, int id, const std::wstring& text, DWORD style) {
    HWND label = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                                 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    if (label == nullptr) {
        throw std::runtime_error("CreateWindowExW: " + WindowsErrorText(GetLastError()));
    }
    return label;
}

} // namespace

// Only a carriage return not followed by a line feed becomes a space, and CR LF pairs stay. For
// example, "a\rb\r\nc" becomes "a b\r\nc".
std::wstring NoticeLabelText(std::string_view utf8) {
    std::wstring text = WideFromUtf8(utf8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n')) {
            text[i] = L' ';
        }
    }
    return text;
}

Win32NoticeWindow::Win32NoticeWindow(const std::string& caption, const std::string& text,
                                     const NoticeStyle& style,
                                     std::function<void(Win32NoticeWindow*)> onClosed,
                                     std::function<void()> onResized)
    : m_style(style), m_onClosed(std::move(onClosed)), m_onResized(std::move(onResized)),
      m_caption(NoticeLabelText(caption)), m_text(NoticeLabelText(text)),
      m_background(CreateSolidBrush(kBackground)), m_border(CreateSolidBrush(kBorder)) {
    RegisterNoticeClass();
    // On top of other windows, off the taskbar, and never activated: not when shown, not when
    // clicked.
    HWND window =
        CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName,
                        m_caption.c_str(), WS_POPUP | WS_CLIPCHILDREN, 0, 0, kMinimumWidth,
                        kMinimumHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        throw std::runtime_error("CreateWindowExW: " + WindowsErrorText(GetLastError()));
    }
    // From here on the window is owned by the member, so if a label creation below throws, the
    // window is destroyed.
    m_window.reset(window);
    // The object pointer is stored before the procedure is swapped, so Procedure finds it on the
    // first message it handles.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Messages sent during CreateWindowExW reached DefWindowProcW, not Handle.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
    CreateLabel(window, kCaptionId, m_caption, SS_CENTER | SS_NOPREFIX);
    CreateLabel(window, kTextId, m_text, SS_CENTER | SS_NOPREFIX);
    // A label that reports clicks: unlike a push button it does not take the focus when pressed.
    CreateLabel(window, kCloseButtonId, kCloseGlyph,
                SS_NOTIFY | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX);
    // Fit is also what WM_DPICHANGED calls.
    Fit(WindowDpi(window));
}

void Win32NoticeWindow::Fit(UINT dpi) {
    HWND window = m_window.get();
    HWND captionLabel = GetDlgItem(window, kCaptionId);
    HWND textLabel = GetDlgItem(window, kTextId);
    HWND closeButton = GetDlgItem(window, kCloseButtonId);
    // The labels take the new fonts before the old ones go.
    UniqueFont captionFont = PixelFont(L"Yu Gothic UI Semibold", 17, dpi, m_style.captionBold);
    UniqueFont textFont = PixelFont(L"Tw Cen MT", 16, dpi);
    UniqueFont closeFont = PixelFont(L"Segoe UI Symbol", 12, dpi);
    SetFont(captionLabel, captionFont.get());
    SetFont(textLabel, textFont.get());
    SetFont(closeButton, closeFont.get());
    m_captionFont = std::move(captionFont);
    m_textFont = std::move(textFont);
    m_closeFont = std::move(closeFont);

    // Fitted to the content: the caption centred between the close button and a space as wide,
    // the text below it, the whole centred vertically.
    const auto scaled = [dpi](int pixels) { return Scaled(pixels, dpi); };
    // Take these already-scaled values: close 20 wide, spacing 4, caption 100 wide, text 90 wide,
    // margins 10 and 6. Then contentWidth = max(2*24+100, 90) = 148 and width = max(220, 10+148+6)
    // = 220.
    const int spacing = scaled(kSpacing);
    const int marginLeft = scaled(kMarginLeft);
    const int marginTop = scaled(kMarginTop);
    const int marginRight = scaled(kMarginRight);
    const int marginBottom = scaled(kMarginBottom);
    const WindowDc dc(window);
    const SIZE captionSize = TextSize(dc.Get(), m_captionFont.get(), m_caption);
    const SIZE textSize =
        m_text.empty() ? SIZE{0, 0} : TextSize(dc.Get(), m_textFont.get(), m_text);
    const SIZE glyph = TextSize(dc.Get(), m_closeFont.get(), kCloseGlyph);
    const int closeWidth = glyph.cx + 2 * scaled(kCloseButtonPadding);
    const int closeHeight = glyph.cy + 2 * scaled(kCloseButtonPadding);
    const int rowHeight = std::max<int>(captionSize.cy, closeHeight);
    // Room for the close button on both sides keeps the caption centred on the whole window.
    const int contentWidth =
        std::max<int>(2 * (closeWidth + spacing) + captionSize.cx, textSize.cx);
    const int contentHeight = rowHeight + (m_text.empty() ? 0 : spacing + textSize.cy);
    const int width = std::max(scaled(kMinimumWidth), marginLeft + contentWidth + marginRight);
    const int height = std::max(scaled(kMinimumHeight), marginTop + contentHeight + marginBottom);
    // Any height the minimum adds is split above and below the content. For example, with height
    // 50, margins 6 and 10 and content 20: top = 6 + (50-6-10-20)/2 = 13.
    const int top = marginTop + (height - marginTop - marginBottom - contentHeight) / 2;
    const int innerWidth = width - marginLeft - marginRight;

    // Only the size is set; the column decides the position.
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The caption spans the inner width minus the close-button area on each side, and SS_CENTER
    // centres its text there.
    MoveWindow(captionLabel, marginLeft + closeWidth + spacing,
               top + (rowHeight - captionSize.cy) / 2, innerWidth - 2 * (closeWidth + spacing),
               captionSize.cy, FALSE);
    MoveWindow(closeButton, width - marginRight - closeWidth, top, closeWidth, closeHeight, FALSE);
    MoveWindow(textLabel, marginLeft, top + rowHeight + spacing, innerWidth, textSize.cy, FALSE);
    // An empty text takes no room.
    ShowWindow(textLabel, m_text.empty() ? SW_HIDE : SW_SHOWNA);
    // MoveWindow was told not to repaint, so the client area is invalidated and erased once here.
    InvalidateRect(window, nullptr, TRUE);
}

void Win32NoticeWindow::Present() {
    ShowWindow(m_window.get(), SW_SHOWNOACTIVATE);
    // A negative display time becomes 0. Presenting again resets the same timer.
    SetTimer(m_window.get(), kDisplayTimerId, static_cast<UINT>(std::max(0, m_style.displayTimeMs)),
             nullptr);
}

void Win32NoticeWindow::Close() {
    // The timer and a close click can both arrive; this flag makes the posted message, and so
    // onClosed, happen once.
    if (m_closing) {
        return;
    }
    m_closing = true;
    KillTimer(m_window.get(), kDisplayTimerId);
    ShowWindow(m_window.get(), SW_HIDE);
    PostMessageW(m_window.get(), kClosedMessage, 0, 0);
}

LRESULT CALLBACK Win32NoticeWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) noexcept {
    auto* self = reinterpret_cast<Win32NoticeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // After WM_NCDESTROY clears the pointer, any later message goes to DefWindowProcW and never
    // reaches the object.
    if (self == nullptr || message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT Win32NoticeWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = m_window.get();
    switch (message) {
    case WM_MOUSEACTIVATE:
        // Clicks on the notice leave the active window as it was.
        return MA_NOACTIVATE;
    case WM_ERASEBKGND: {
        // Fills the client area and draws a one-pixel border; returning 1 tells Windows the
        // background is erased.
        const HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, m_background.get());
        FrameRect(dc, &client, m_border.get());
        return 1;
    }
    case WM_CTLCOLORSTATIC: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        // The caption takes the style's colour and every other label the fixed text colour. The
        // returned brush paints each label's background.
        const NoticeColour& caption = m_style.captionColour;
        SetTextColor(dc, id == kCaptionId ? RGB(caption.red, caption.green, caption.blue)
                                          : kTextColour);
        SetBkColor(dc, kBackground);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(m_background.get());
    }
    case WM_SETCURSOR:
        // wParam is the window under the cursor. The close glyph gets a hand; anything else falls
        // through to the class's arrow.
        if (GetDlgCtrlID(reinterpret_cast<HWND>(wParam)) == kCloseButtonId) {
            SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
            return TRUE;
        }
        break;
    case WM_COMMAND:
        // Only a click on the close label closes; other notifications go to DefWindowProcW.
        if (LOWORD(wParam) == kCloseButtonId &&
            (HIWORD(wParam) == STN_CLICKED || HIWORD(wParam) == BN_CLICKED)) {
            Close();
            return 0;
        }
        break;
    case WM_DPICHANGED:
        // The scale of its monitor changed: refitted, and put back in its column.
        Fit(HIWORD(wParam));
        if (m_onResized) {
            m_onResized();
        }
        return 0;
    case WM_TIMER:
        // Other timer ids fall through to the default.
        if (wParam == kDisplayTimerId) {
            Close();
            return 0;
        }
        break;
    case kClosedMessage: {
        // The handler may destroy this notice: nothing of it is touched afterwards, not even
        // the handler itself.
        const auto onClosed = m_onClosed;
        // Run from the message loop after Close returned, so the owner may destroy this notice
        // here.
        onClosed(this);
        return 0;
    }
    default:
        break;
    }
    // Anything not handled above gets the default behaviour.
    return DefWindowProcW(window, message, wParam, lParam);
}
