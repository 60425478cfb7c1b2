#pragma once

#include "common/NoticeStyle.h"
#include "shells/win32/NoticeHandles.h"

#include <functional>
#include <string>
#include <string_view>
#include <windows.h>

// The words of a notice as its labels show them: UTF-8 made wide; a line break is LF or CR LF,
// and a lone CR is a blank, as the Qt labels have it.
std::wstring NoticeLabelText(std::string_view utf8);

// One pop-up notice: a caption and a text centred on a dark flat panel with a close button. It
// stays on top, never takes the keyboard focus and closes itself after its display time.
class Win32NoticeWindow {
public:
    // The child windows, by their control identifiers.
    static constexpr int kCaptionId = 101;
    static constexpr int kTextId = 102;
    static constexpr int kCloseButtonId = 103;

    // onClosed runs from the message loop once the closed notice is off the screen; it may
    // destroy the notice. onResized runs when the notice changed its size by itself (its
    // monitor's scale changed).
    Win32NoticeWindow(const std::string& caption, const std::string& text, const NoticeStyle& style,
                      std::function<void(Win32NoticeWindow*)> onClosed,
                      std::function<void()> onResized = {});
    Win32NoticeWindow(const Win32NoticeWindow&) = delete;
    Win32NoticeWindow& operator=(const Win32NoticeWindow&) = delete;
    ~Win32NoticeWindow() = default;

    HWND Handle() const { return m_window.get(); }

    // Shows the notice without activating it and starts its display time.
    void Present();
    // Hides the notice and reports it closed; a second call does nothing.
    void Close();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam,
                                      LPARAM lParam) noexcept;
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Makes the fonts for the dpi and sizes the notice and its labels to its words.
    void Fit(UINT dpi);

    NoticeStyle m_style;
    std::function<void(Win32NoticeWindow*)> m_onClosed;
    std::function<void()> m_onResized;
    std::wstring m_caption;
    std::wstring m_text;
    bool m_closing = false;
    UniqueFont m_captionFont;
    UniqueFont m_textFont;
    UniqueFont m_closeFont;
    UniqueBrush m_background;
    UniqueBrush m_border;
    // Last, so that the window is gone before the fonts it uses.
    UniqueWindow m_window;
};
