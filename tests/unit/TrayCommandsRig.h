#pragma once

#include "agent/TrayCommands.h"
#include "common/TParametros.h"
#include "os/GuidGenerator.h"
#include "printing/PrinterRegistry.h"
#include "printing/RemotePrintStore.h"
#include "support/FakePollTimer.h"
#include "support/LoopbackPort.h"
#include "support/PlatformFakes.h"
#include "support/RecordingMessageBoxes.h"
#include "support/ScopedEnvironment.h"
#include "support/StartupFakes.h"
#include "support/TemporaryDirectory.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

// Remembers the text the dialog was given before it was shown.
class RecordingCnpjPrompt : public ScriptedCnpjPrompt {
public:
    void SetEntryText(const std::string& text) override {
        given.push_back(text);
        ScriptedCnpjPrompt::SetEntryText(text);
    }
    std::vector<std::string> given;
};

class CountingGuids : public GuidGenerator {
public:
    std::optional<Bytes> Generate() override {
        Bytes bytes{};
        bytes[15] = static_cast<std::uint8_t>(++m_count);
        bytes[14] = static_cast<std::uint8_t>(m_count >> 8);
        return bytes;
    }

private:
    unsigned m_count = 0;
};

// The tray commands with everything around them: a working folder as the current directory (with
// its LOG folder), the autostart configuration under a temporary folder, recording stand-ins for
// the operator's side and a registry publishing two fake printers through the given store.
struct TrayCommandsRig {
    explicit TrayCommandsRig(ConnectionSettings settings)
        : workingDirectory(work.path()), xdgConfigHome("XDG_CONFIG_HOME", config.path().string()),
          store(std::move(settings)), registry(store, parametros, printSystem, guids),
          commands(parametros, boxes, prompt, application, timer, alertaErro, store, registry,
                   program) {
        std::filesystem::create_directory(work.path() / "LOG");
        parametros.CNPJ = "11222333000181";
        parametros.Computador = "CAIXA-01";
        boxes.onShow = [this](const std::string& text) {
            timerAtBox.push_back(text + (timer.Enabled() ? " [timer on]" : " [timer off]"));
        };
    }

    std::filesystem::path iniPath() const { return work.path() / "App.ini"; }
    std::filesystem::path entryPath() const {
        return config.path() / "autostart" / "Servidor de impressão.desktop";
    }

    TemporaryDirectory work;
    TemporaryDirectory config;
    ScopedCurrentDirectory workingDirectory;
    ScopedEnvironment xdgConfigHome;
    std::filesystem::path program = "/opt/servidor/servidor-impressao";
    Journal journal;
    FakePollTimer timer{journal};
    RecordingNotices alertaErro{journal, "AlertaErro"};
    RecordingMessageBoxes boxes;
    std::vector<std::string> timerAtBox;
    RecordingCnpjPrompt prompt;
    RecordingApplication application;
    TParametros parametros;
    FakePrintSystem printSystem{journal};
    CountingGuids guids;
    RemotePrintStore store;
    PrinterRegistry registry;
    TrayCommands commands;
};

// A store whose server refuses every connection at once.
inline ConnectionSettings Unreachable(const LoopbackPort& closedPort) {
    ConnectionSettings settings = ConnectionSettings::FromDeployment();
    settings.host = "127.0.0.1";
    settings.port = closedPort.port();
    settings.connectTimeout = std::chrono::seconds(1);
    return settings;
}

// The tray commands on a rig whose database refuses connections.
class TrayCommandsTest : public testing::Test {
protected:
    LoopbackPort m_closedPort{false};
    TrayCommandsRig m_rig{Unreachable(m_closedPort)};
};
