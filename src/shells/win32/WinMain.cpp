// Process entry of the print agent on Windows: no window is shown; the agent lives in the
// notification area.
#include "agent/OneAgentPerComputer.h"
#include "os/windows/RunningProgram.h"
#include "platform/windows/ComApartment.h"
#include "platform/windows/WinComputerName.h"
#include "shells/win32/CnpjDialog.h"
#include "shells/win32/ConnectionLostDialog.h"
#include "shells/win32/MainWindow.h"
#include "shells/win32/Win32ApplicationControl.h"
#include "shells/win32/Win32MessageBoxes.h"

#include <filesystem>
#include <string>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The shell's verbs (a PDF program's "print" may be a shell extension) and its link object
    // need COM on this, the user interface's, thread.
    const ComApartment com;
    Win32MessageBoxes boxes;
    // One agent per computer, across sessions: a second one says so and ends before it reads
    // anything.
    const AgentPlace place = TakeTheComputersAgentPlace(boxes);
    if (!place.mayRun) {
        return 0;
    }

    Win32ApplicationControl application;
    WinComputerName computerName;
    TParametros parametros;

    // Created in this order, none shown: the CNPJ dialog must exist before the main window's
    // start-up may show it; the connection-lost dialog stays hidden.
    Win32CnpjDialog form2(boxes);
    Win32ConnectionLostDialog frmConexaoPerdida(application);
    Win32MainWindow form1(parametros, form2, boxes, computerName, application, RunningProgram());

    // A fatal start-up condition has already shown its message: the loop never starts.
    if (application.Terminated()) {
        return 0;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (frmConexaoPerdida.IsVisible() &&
            IsDialogMessageW(frmConexaoPerdida.Window(), &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
