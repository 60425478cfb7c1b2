# Tests of the Win32 CNPJ dialog and connection-lost dialog (the mask's own cases are unit tests):
# the dialogs are shown on a private Xvfb display, each test in a Wine of its own.
add_executable(windows_ui_dialogs_tests
    ${CMAKE_CURRENT_LIST_DIR}/Win32CnpjDialogTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32ConnectionLostDialogTest.cpp
    ${agent_manifest_rc})
target_link_libraries(windows_ui_dialogs_tests
    PRIVATE agent_flags agent_win32_dialogs agent_common agent_os user32 gdi32 gtest_main gmock)
target_include_directories(windows_ui_dialogs_tests PRIVATE ${tests})
set_target_properties(windows_ui_dialogs_tests PROPERTIES
    CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/with-xvfb-wine.sh)
gtest_discover_tests(windows_ui_dialogs_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS windows TIMEOUT 180 SKIP_RETURN_CODE 77)
