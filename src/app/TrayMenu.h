#pragma once

#include <array>

// The tray icon's popup menu, the same under every user interface: five commands and two
// separators, in this order.
enum class TrayCommand { C1, A1, l1, L2, S1 };

struct TrayMenuEntry {
    const char* name;    // the item's name, by which tests and the window find it
    const char* caption; // nullptr: a separator
    TrayCommand command; // meaningless for a separator
};

inline constexpr std::array<TrayMenuEntry, 7> kTrayMenu{{
    {"C1", "Criar atalho para iniciar automáticamente", TrayCommand::C1},
    {"A1", "Alterar CNPJ", TrayCommand::A1},
    {"N1", nullptr, TrayCommand::C1},
    {"l1", "Limpar fila de impressão", TrayCommand::l1},
    {"L2", "Resetar lista de impressoras", TrayCommand::L2},
    {"N2", nullptr, TrayCommand::C1},
    {"S1", "Fechar API", TrayCommand::S1},
}};
