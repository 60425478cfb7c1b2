# The CNPJ dialog and the connection-lost dialog (Win32).
add_library(agent_win32_dialogs STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CnpjMaskEdit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32CnpjDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32ConnectionLostDialog.cpp)
target_link_libraries(agent_win32_dialogs
    PUBLIC agent_flags agent_common agent_win32_notices
    PRIVATE agent_os user32 gdi32 comctl32)
