#pragma once

#include "common/ApplicationControl.h"
#include "shells/win32/NoticeHandles.h"

#include <memory>
#include <type_traits>
#include <windows.h>

// "Conexão perdida", native: tells the operator that the database connection is gone and offers
// "Reconectar" (hide the dialog; the caller decides what follows) or "Finalizar" (end the process
// at once). Every showing counts down two seconds on Button1 and then presses it by itself. The
// window is made hidden with the object, belongs to the thread that made it and lives as long as
// the object; closing only hides it.
//
// Shown modelessly, the dialog needs IsDialogMessageW in the thread's message loop for Tab and
// Enter; ShowModal runs such a loop itself.
class Win32ConnectionLostDialog {
public:
    // The controls' ids. Button1 is IDOK, so Enter presses it unless Button2 has the focus.
    static constexpr int kLabel1Id = 101;
    static constexpr int kButton1Id = IDOK;
    static constexpr int kButton2Id = 102;

    explicit Win32ConnectionLostDialog(ApplicationControl& application);
    ~Win32ConnectionLostDialog();
    Win32ConnectionLostDialog(const Win32ConnectionLostDialog&) = delete;
    Win32ConnectionLostDialog& operator=(const Win32ConnectionLostDialog&) = delete;

    HWND Window() const { return m_window.get(); }
    bool IsVisible() const;

    // Shows the dialog (FormShow runs) and returns.
    void Show();
    // Shows the dialog and handles the thread's messages until it is hidden again. A quit request
    // met meanwhile is put back for the caller's loop.
    void ShowModal();

    // Each showing: two seconds to go, countdown started. Button1 keeps its last caption.
    void FormShow();
    // One second of the countdown; at zero the timer stops and "Reconectar" is pressed.
    void Timer1Timer();
    // "Reconectar": hides the dialog. The countdown goes on while it is hidden.
    void Button1Click();
    // "Finalizar": asks the application to quit, then ends the process at once with status 0,
    // without any orderly shut-down.
    [[noreturn]] void Button2Click();

    // Seconds left before the automatic "Reconectar", and whether the countdown is running.
    int SecondsLeft() const { return Tempo; }
    bool CountdownRunning() const { return m_timerRunning; }

private:
    struct WindowDeleter {
        void operator()(HWND window) const { ::DestroyWindow(window); }
    };
    using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SwallowF4Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR data);
    void CreateControls(HWND window);
    // Places the controls and makes their fonts for the dpi the window is drawn at.
    void ApplyDpi(HWND window, UINT dpi);
    void ProcessPendingMessages();

    ApplicationControl& m_application;
    UniqueFont m_font;
    UniqueFont m_labelFont;
    UniqueWindow m_window;
    int Tempo = 0;
    bool m_timerRunning = false;
};
