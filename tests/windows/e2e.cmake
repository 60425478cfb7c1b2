# The Windows agent end to end: servidor-impressao.exe under Wine on a private Xvfb with a window
# manager and a tray host, against the local MariaDB and CUPS, driven with real clicks and key
# strokes (tests/e2e/windows_agent.sh).

# The stand-in for SumatraPDF that the test puts in the agent's working folder: it records how the
# agent started it. A GUI-subsystem program, as SumatraPDF is.
add_executable(windows_recording_sumatra WIN32 ${CMAKE_CURRENT_LIST_DIR}/RecordingSumatra.cpp)
target_link_libraries(windows_recording_sumatra PRIVATE agent_flags agent_os shell32 winspool)

# Reads the start-up shortcut back through the shell's link object.
add_executable(windows_e2e_shortcut_reader ${CMAKE_CURRENT_LIST_DIR}/E2eShortcutReader.cpp)
target_link_options(windows_e2e_shortcut_reader PRIVATE -municode)
target_link_libraries(windows_e2e_shortcut_reader PRIVATE agent_flags ole32 uuid)

# Tells where an item of the agent's tray menu shows, for a click: it opens the same menu itself.
add_executable(windows_e2e_menu_item WIN32 ${CMAKE_CURRENT_LIST_DIR}/E2eMenuItem.cpp)
target_link_options(windows_e2e_menu_item PRIVATE -municode)
target_link_libraries(windows_e2e_menu_item PRIVATE agent_win32_app user32)

add_test(NAME e2e.windows_agent
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/windows_agent.sh
                 $<TARGET_FILE:servidor-impressao> $<TARGET_FILE:windows_recording_sumatra>
                 $<TARGET_FILE:windows_e2e_shortcut_reader> $<TARGET_FILE:windows_e2e_menu_item>)
# Wine's start, the first run's boxes and each wait for what the agent does at its own pace (a
# minute each on a loaded machine) add up: a failing run may take many minutes before it reports.
# It reads the shared Impressora_A and the CUPS printer list: nothing else may run meanwhile.
set_tests_properties(e2e.windows_agent PROPERTIES
    LABELS "windows;e2e" TIMEOUT 1500 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)

# A silent deployment with autostart and a CNPJ, then the agent started by its Startup link. The
# installer is not part of the default build: the test before it makes it (makensis).
add_test(NAME e2e.windows_deployment_installer
         COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target installer)
set_tests_properties(e2e.windows_deployment_installer PROPERTIES
    LABELS "windows;e2e" TIMEOUT 600 FIXTURES_SETUP windows_installer)
add_test(NAME e2e.windows_deployment
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/windows_deployment.sh
                 ${AGENT_INSTALLER_FILE} $<TARGET_FILE:windows_e2e_shortcut_reader>)
set_tests_properties(e2e.windows_deployment PROPERTIES
    LABELS "windows;e2e" TIMEOUT 600 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE
    FIXTURES_REQUIRED windows_installer)
