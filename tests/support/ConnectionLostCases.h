#pragma once

#include <ostream>

// The connection-lost dialog's behaviour as tables that both user interfaces' tests run, the Qt
// dialog's and the Win32 dialog's, each driving its own window with keys and clicks, so that the
// two dialogs behave alike.

// What "Reconectar" shows after the countdown's first and second tick.
inline constexpr const char* kReconectarInOne = "Reconectar em (1s)";
inline constexpr const char* kReconectarInZero = "Reconectar em (0s)";

// The dialog's parts a key can be given to.
enum class ConnectionLostPart { Reconectar, Finalizar, Dialog };

struct ConnectionLostTarget {
    const char* name;
    ConnectionLostPart part;
};

// Escape does nothing wherever it is pressed, "Reconectar" having the focus.
inline constexpr ConnectionLostTarget kConnectionLostEscapeTargets[] = {
    {"focused Reconectar", ConnectionLostPart::Reconectar},
    {"Finalizar", ConnectionLostPart::Finalizar},
    {"the dialog itself", ConnectionLostPart::Dialog},
};

// --- Answering "Reconectar" ------------------------------------------------------------------

// Right after the showing, with the focus on "Reconectar": each way closes the dialog at once,
// before the countdown's first tick, and the countdown runs on.
enum class ConnectionLostReconectar { Click, ReturnKey, KeypadEnterKey };

struct ConnectionLostReconectarCase {
    const char* name;
    ConnectionLostReconectar way;
};

inline void PrintTo(const ConnectionLostReconectarCase& c, std::ostream* os) {
    *os << c.name;
}

inline constexpr ConnectionLostReconectarCase kConnectionLostReconectarCases[] = {
    {"Click", ConnectionLostReconectar::Click},
    {"Return", ConnectionLostReconectar::ReturnKey},
    {"KeypadEnter", ConnectionLostReconectar::KeypadEnterKey},
};

// --- Keys that must not close the dialog -----------------------------------------------------

enum class ConnectionLostKey { F3, F4, F5, LetterA };

struct ConnectionLostKeyCase {
    const char* name;
    ConnectionLostKey key;
    bool shift;
    bool ctrl;
    bool alt;
    // F4 with any modifiers is taken by the dialog (so Alt+F4 cannot close it); any other key is
    // passed on, unhandled. Either way the dialog stays open.
    bool swallowed;
};

inline void PrintTo(const ConnectionLostKeyCase& c, std::ostream* os) {
    *os << c.name;
}

inline constexpr ConnectionLostKeyCase kConnectionLostKeyCases[] = {
    {"F4", ConnectionLostKey::F4, false, false, false, true},
    {"ShiftF4", ConnectionLostKey::F4, true, false, false, true},
    {"CtrlF4", ConnectionLostKey::F4, false, true, false, true},
    {"AltF4", ConnectionLostKey::F4, false, false, true, true},
    {"CtrlAltShiftF4", ConnectionLostKey::F4, true, true, true, true},
    {"F3", ConnectionLostKey::F3, false, false, false, false},
    {"AltF5", ConnectionLostKey::F5, false, false, true, false},
    {"LetterA", ConnectionLostKey::LetterA, false, false, false, false},
};

// --- "Finalizar" -----------------------------------------------------------------------------

// Each way ends the process at once, in a child process that plays the scenario named.
struct ConnectionLostFinalizarCase {
    const char* name;
    const char* scenario; // "click": a click on "Finalizar"; "enter": Tab to it, then Enter
};

inline void PrintTo(const ConnectionLostFinalizarCase& c, std::ostream* os) {
    *os << c.name;
}

inline constexpr ConnectionLostFinalizarCase kConnectionLostFinalizarCases[] = {
    {"ClickFinalizar", "click"},
    {"EnterWithFocusOnFinalizar", "enter"},
};
