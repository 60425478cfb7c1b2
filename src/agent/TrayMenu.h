#pragma once

#include <algorithm>
#include <array>
#include <optional>

// The tray icon's popup menu, the same under every user interface: five commands and two
// separators, in this order. Each command is run by its item's handler (TrayCommands' C1Click
// and so on, named after the items).
enum class TrayCommand {
    CreateStartupShortcut,
    ChangeCnpj,
    ClearPrintQueue,
    ResetPrinterList,
    CloseAgent
};

struct TrayMenuEntry {
    const char* name;                   // the item's name, by which tests and the window find it
    const char* caption;                // nullptr: a separator
    std::optional<TrayCommand> command; // none for a separator
};

inline constexpr std::array<TrayMenuEntry, 7> kTrayMenu{{
    {"C1", "Criar atalho para iniciar automáticamente", TrayCommand::CreateStartupShortcut},
    {"A1", "Alterar CNPJ", TrayCommand::ChangeCnpj},
    {"N1", nullptr, std::nullopt},
    {"l1", "Limpar fila de impressão", TrayCommand::ClearPrintQueue},
    {"L2", "Resetar lista de impressoras", TrayCommand::ResetPrinterList},
    {"N2", nullptr, std::nullopt},
    {"S1", "Fechar API", TrayCommand::CloseAgent},
}};

static_assert(std::ranges::all_of(kTrayMenu,
                                  [](const TrayMenuEntry& entry) {
                                      return (entry.caption == nullptr) == !entry.command;
                                  }),
              "a separator has no command, and every item has one");
