#include "shells/win32/MainWindow.h"

#include "common/MessageTexts.h"
#include "common/StopRequest.h"
#include "os/windows/Wide.h"

#include <shellapi.h>
#include <stdexcept>

namespace {

constexpr const wchar_t* kClassName = L"ServidorImpressaoTForm1";
constexpr UINT kTrayIconId = 1;

// The window class, registered once per process.
void RegisterClassOnce(WNDPROC procedure) {
    static const bool registered = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered) {
        throw std::runtime_error("the main window's class cannot be registered");
    }
}

NOTIFYICONDATAW TrayIconData(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kTrayIconId;
    return data;
}

} // namespace

Win32MainWindow::Win32MainWindow(TParametros& parametros, CnpjPrompt& cnpjPrompt,
                                 MessageBoxes& boxes, const ComputerName& computerName,
                                 ApplicationControl& application, std::filesystem::path program,
                                 RemoteEndpoints endpoints)
    : m_application(application),
      // Explorer announces a restart with this message; the icon must then be added again.
      m_taskbarCreated(RegisterWindowMessageW(L"TaskbarCreated")),
      m_toolTip(WideFromUtf8(texts::kApplicationTitle)) {
    RegisterClassOnce(&Win32MainWindow::Procedure);
    // A top-level window that is never shown: a message-only window would not hear Explorer's
    // broadcast nor the session's end.
    m_window.reset(CreateWindowExW(0, kClassName, WideFromUtf8(texts::kApplicationTitle).c_str(),
                                   WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), this));
    if (!m_window) {
        throw std::runtime_error("the main window cannot be created");
    }
    m_boxOwner.emplace(m_window.get());
    m_agent = std::make_unique<Agent>(
        parametros, computerName,
        OperatorSide{boxes, cnpjPrompt, application, m_timer, m_alerta, m_alertaErro, *this},
        ServicesOf(m_system, m_system.Waits()), std::move(endpoints), std::move(program));
    // Without a notification area the agent runs unseen: say so where an administrator looks. It
    // keeps polling and printing, and the icon is added when Explorer announces itself.
    if (!AddTrayIcon()) {
        m_agent->ReportNoNotificationArea();
    }
    m_agent->Start();
}

Win32MainWindow::~Win32MainWindow() {
    if (m_trayIconShown) {
        NOTIFYICONDATAW data = TrayIconData(m_window.get());
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
}

bool Win32MainWindow::AddTrayIcon() {
    NOTIFYICONDATAW data = TrayIconData(m_window.get());
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    // The small icon at the size the notification area draws it, rather than the large one
    // shrunk.
    data.hIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (data.hIcon == nullptr) { // no icon of its own: Windows' application icon
        data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
    }
    m_toolTip.copy(data.szTip, std::size(data.szTip) - 1);
    m_trayIconShown = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    return m_trayIconShown;
}

void Win32MainWindow::SetToolTip(const std::string& text) {
    NOTIFYICONDATAW data = TrayIconData(m_window.get());
    constexpr std::size_t kRoom = std::size(data.szTip) - 1;
    m_toolTip = WideFromUtf8(text);
    if (m_toolTip.size() > kRoom) {
        m_toolTip.resize(kRoom - 1);
        // Not half of a surrogate pair.
        if (!m_toolTip.empty() && m_toolTip.back() >= 0xD800 && m_toolTip.back() <= 0xDBFF) {
            m_toolTip.pop_back();
        }
        m_toolTip += L'\u2026';
    }
    if (!m_trayIconShown) {
        return; // given when the icon is added
    }
    data.uFlags = NIF_TIP;
    m_toolTip.copy(data.szTip, kRoom);
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

HMENU Win32MainWindow::MakePopupMenu() {
    HMENU menu = CreatePopupMenu();
    UINT command = kFirstCommand;
    for (const TrayMenuEntry& entry : kTrayMenu) {
        if (entry.caption == nullptr) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, MF_STRING, command, WideFromUtf8(entry.caption).c_str());
        }
        ++command;
    }
    return menu;
}

void Win32MainWindow::ShowPopupMenu() {
    HMENU menu = MakePopupMenu();
    POINT cursor{};
    GetCursorPos(&cursor);
    // The menu closes when the operator clicks elsewhere only if its owner is in the foreground.
    SetForegroundWindow(m_window.get());
    TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, cursor.x, cursor.y, 0, m_window.get(),
                   nullptr);
    PostMessageW(m_window.get(), WM_NULL, 0, 0);
    DestroyMenu(menu);
}

void Win32MainWindow::OnPollTick() {
    m_inPollTick = true;
    m_agent->OnPollTimer();
    m_inPollTick = false;
    PostMessageW(m_window.get(), kCommandsAfterCycleMessage, 0, 0);
    if (m_endingAfterCycle) {
        m_endingAfterCycle = false;
        ShutdownBlockReasonDestroy(m_window.get());
        m_application.Terminate();
    }
}

LRESULT Win32MainWindow::OnQueryEndSession() {
    if (!m_inPollTick) {
        return TRUE;
    }
    // Asked while a job may be printing (from one of the cycle's waits): the job in hand is
    // finished and marked and no other begun, then the agent ends, and with it the hold. Ending
    // it now would print the job again at the next log-in.
    TheStopRequest().Request();
    m_endingAfterCycle = true;
    ShutdownBlockReasonCreate(m_window.get(),
                              WideFromUtf8("Terminando a impressão em andamento").c_str());
    return FALSE;
}

void Win32MainWindow::OnEndSession(bool ending) {
    if (ending) {
        m_application.Terminate();
        return;
    }
    // The session goes on after all: so does the cycle that was to be the last.
    if (m_endingAfterCycle) {
        m_endingAfterCycle = false;
        TheStopRequest().Withdraw();
        ShutdownBlockReasonDestroy(m_window.get());
    }
}

LRESULT CALLBACK Win32MainWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->m_window.get() != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT Win32MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = m_window.get();
    if (message == m_taskbarCreated) {
        AddTrayIcon();
        return 0;
    }
    switch (message) {
    case kTrayMessage:
        if (LOWORD(lParam) == WM_RBUTTONUP || LOWORD(lParam) == WM_CONTEXTMENU) {
            ShowPopupMenu();
        }
        return 0;
    case WM_COMMAND: {
        const UINT command = LOWORD(wParam);
        if (command >= kFirstCommand && command < kFirstCommand + kTrayMenu.size()) {
            const TrayMenuEntry& entry = kTrayMenu[command - kFirstCommand];
            if (entry.command) {
                m_agent->OnMenuCommand(*entry.command);
            }
        }
        return 0;
    }
    case kCommandsAfterCycleMessage:
        m_agent->RunCommandsChosenDuringTheCycle();
        return 0;
    case WM_QUERYENDSESSION:
        return OnQueryEndSession();
    case WM_ENDSESSION:
        OnEndSession(wParam != FALSE);
        return 0;
    case WM_CLOSE:
        // Only "Fechar API" and the session's end close the agent.
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
