/*
 * Subclasses a Win32 edit so that every change to its text goes through the CnpjMask. Handle sends
 * typed characters, Delete, pastes, cuts, clears, replaced selections and text set from outside to
 * mask operations. Each of these returns a caret position, and Show writes the mask's text back
 * into the edit and puts the caret there. Selection reads the edit's own selection before each
 * operation, so the mask works on the range the operator sees. m_showing marks Show's own
 * WM_SETTEXT, so that write goes to the edit and is not fed back into the mask.
 */
#include "shells/win32/CnpjMaskEdit.h"

#include "os/windows/Wide.h"

#include <commctrl.h>
#include <memory>
#include <string>

namespace {

constexpr UINT_PTR kSubclassId = 0xC4B1;

// The characters WM_CHAR brings for Ctrl+A, Ctrl+C, Backspace, Ctrl+V and Ctrl+X.
constexpr wchar_t kCtrlA = 0x01;
constexpr wchar_t kCtrlC = 0x03;
constexpr wchar_t kBackspace = 0x08;
constexpr wchar_t kCtrlV = 0x16;
constexpr wchar_t kCtrlX = 0x18;

// The clipboard, open for the scope's lifetime.
class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner) : m_open(::OpenClipboard(owner) != FALSE) {}
    ~OpenClipboardScope() {
        if (m_open) {
            ::CloseClipboard();
        }
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool IsOpen() const { return m_open; }

private:
    bool m_open;
};

// Deleter for a pointer that GlobalLock returned: GlobalHandle recovers the block's handle from
// the pointer, and the block is unlocked through it.
struct GlobalUnlocker {
    void operator()(void* memory) const { ::GlobalUnlock(::GlobalHandle(memory)); }
};

// Returns an empty string when the clipboard cannot be opened, holds no Unicode text or cannot be
// locked, and PasteClipboard then hands that empty text to the mask.
std::wstring ClipboardText(HWND owner) {
    const OpenClipboardScope clipboard(owner);
    if (!clipboard.IsOpen()) {
        return {};
    }
    HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) {
        return {};
    }
    const std::unique_ptr<void, GlobalUnlocker> locked(::GlobalLock(data));
    if (!locked) {
        return {};
    }
    // The text is copied while the block is locked. Locals are destroyed in reverse order, so the
    // block is unlocked before the clipboard closes.
    return std::wstring(static_cast<const wchar_t*>(locked.get()));
}

} // namespace

CnpjMaskEdit::CnpjMaskEdit(HWND edit, CnpjMask& mask) : m_edit(edit), m_mask(mask) {
    m_subclassed = ::SetWindowSubclass(m_edit, &CnpjMaskEdit::Procedure, kSubclassId,
                                       reinterpret_cast<DWORD_PTR>(this)) != FALSE;
    // Text carried in the mask from an earlier showing appears at once, with the caret at the
    // start.
    Show(0);
}

CnpjMaskEdit::~CnpjMaskEdit() {
    Unsubclass();
}

void CnpjMaskEdit::Unsubclass() {
    if (m_subclassed) {
        ::RemoveWindowSubclass(m_edit, &CnpjMaskEdit::Procedure, kSubclassId);
        m_subclassed = false;
    }
}

LRESULT CALLBACK CnpjMaskEdit::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR /*id*/, DWORD_PTR self) {
    auto* edit = reinterpret_cast<CnpjMaskEdit*>(self);
    // The subclass is removed as the edit window ends, and the destructor's Unsubclass then has
    // nothing left to do.
    if (message == WM_NCDESTROY) {
        edit->Unsubclass();
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    return edit->Handle(message, wParam, lParam);
}

LRESULT CnpjMaskEdit::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        return HandleChar(wParam, lParam);
    case WM_KEYDOWN:
        // Delete brings no WM_CHAR, so it is taken here, before the edit's own handling would
        // remove text behind the mask's back.
        if (wParam == VK_DELETE) {
            const auto [from, to] = Selection();
            Show(m_mask.Delete(from, to));
            return 0;
        }
        break;
    case WM_PASTE:
        PasteClipboard();
        return 0;
    case WM_CUT: {
        const auto [from, to] = Selection();
        if (from < to) {
            ::SendMessageW(m_edit, WM_COPY, 0, 0);
            Show(m_mask.Delete(from, to));
        }
        return 0;
    }
    case WM_CLEAR: {
        const auto [from, to] = Selection();
        if (from < to) {
            Show(m_mask.Delete(from, to));
        }
        return 0;
    }
    case EM_REPLACESEL: {
        const auto [from, to] = Selection();
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        Show(m_mask.Paste(from, to, text != nullptr ? Utf8FromWide(text) : std::string()));
        return 0;
    }
    case WM_SETTEXT: {
        // Show's own write goes straight through to the edit.
        if (m_showing) {
            break;
        }
        // A text set from outside is laid into the mask.
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        m_mask.SetText(text != nullptr ? Utf8FromWide(text) : std::string());
        Show(0);
        return TRUE;
    }
    case WM_UNDO:
    case EM_UNDO:
        // The edit's own undo would bring back a text that bypassed the mask.
        return FALSE;
    case WM_GETDLGCODE:
        // Tabbing in must not select the whole entry: the caret goes to the first blank.
        return ::DefSubclassProc(m_edit, message, wParam, lParam) & ~DLGC_HASSETSEL;
    case WM_SETFOCUS: {
        const LRESULT result = ::DefSubclassProc(m_edit, message, wParam, lParam);
        // The caret is placed only after the default handling has run, so this placement is the
        // one that stays.
        const std::size_t caret = m_mask.FirstBlank();
        ::SendMessageW(m_edit, EM_SETSEL, caret, caret);
        return result;
    }
    default:
        break;
    }
    return ::DefSubclassProc(m_edit, message, wParam, lParam);
}

LRESULT CnpjMaskEdit::HandleChar(WPARAM character, LPARAM lParam) {
    const auto [from, to] = Selection();
    switch (character) {
    case kBackspace:
        Show(m_mask.Backspace(from, to));
        return 0;
    case kCtrlV:
        PasteClipboard();
        return 0;
    case kCtrlX:
        // Ctrl+X takes the same path as a WM_CUT.
        return Handle(WM_CUT, 0, 0);
    case kCtrlA:
    case kCtrlC:
        // Ctrl+A and Ctrl+C go to the edit's own handling.
        return ::DefSubclassProc(m_edit, WM_CHAR, character, lParam);
    default:
        break;
    }
    if (character < 0x20) {
        // Other control characters would reach the edit as text.
        return 0;
    }
    const std::size_t caret = m_mask.Type(from, to, static_cast<char32_t>(character));
    Show(caret);
    return 0;
}

void CnpjMaskEdit::PasteClipboard() {
    const std::wstring text = ClipboardText(::GetParent(m_edit));
    const auto [from, to] = Selection();
    Show(m_mask.Paste(from, to, Utf8FromWide(text)));
}

std::pair<std::size_t, std::size_t> CnpjMaskEdit::Selection() const {
    DWORD from = 0;
    DWORD to = 0;
    ::SendMessageW(m_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                   reinterpret_cast<LPARAM>(&to));
    // When from equals to there is no selection, and a cut or a clear then does nothing.
    return {from, to};
}

void CnpjMaskEdit::Show(std::size_t caret) {
    // WM_SETTEXT from anyone else means "lay this text in"; this one is the mask's own.
    const std::wstring text = WideFromUtf8(m_mask.Text());
    // The flag is set only around this one send, so any later WM_SETTEXT counts as coming from
    // outside.
    m_showing = true;
    ::SendMessageW(m_edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    m_showing = false;
    ::SendMessageW(m_edit, EM_SETSEL, caret, caret);
}
