# The notices, the message boxes, the poll timer and the pieces all windows are built from (Win32).
add_library(agent_win32_notices STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Win32MessageBoxes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32NoticeColumn.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32NoticeManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32NoticeWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32PollTimer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32WindowParts.cpp)
target_link_libraries(agent_win32_notices PUBLIC agent_flags agent_common agent_os user32 gdi32)
