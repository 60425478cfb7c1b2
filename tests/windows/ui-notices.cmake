# Tests of the Win32 notices, message boxes and poll timer, and of the waits that keep the windows
# answering. They show windows, so each test process runs against a display and a wineserver of
# its own (with-xvfb-wine.sh).
add_executable(windows_ui_notices_tests
    Win32MessageBoxesTest.cpp
    Win32NoticeTest.cpp
    Win32PollTimerTest.cpp
    WinSleeperTest.cpp
    ${agent_manifest_rc})
target_link_libraries(windows_ui_notices_tests
    PRIVATE agent_flags agent_win32_notices agent_platform gtest_main gmock)
target_include_directories(windows_ui_notices_tests PRIVATE ${tests})
set_target_properties(windows_ui_notices_tests PROPERTIES
    CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb-wine.sh)
gtest_discover_tests(windows_ui_notices_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS windows TIMEOUT 120 SKIP_RETURN_CODE 77)
