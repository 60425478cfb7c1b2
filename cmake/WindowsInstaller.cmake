# The Windows installer (cmake --build --preset windows --target installer): makensis, from
# Debian's nsis, packs the built agent with packaging/windows/installer.nsi into
# servidor-impressao-<version>-instalador.exe in the build folder. Not part of the default build;
# dev/windows-installer-check.sh installs and uninstalls the result under Wine. Signed, with its
# uninstaller, when the programs are (cmake/WindowsSigning.cmake).
include_guard(GLOBAL)

find_program(AGENT_MAKENSIS makensis DOC "NSIS's compiler, which builds the Windows installer")
set(AGENT_INSTALLER_SCRIPT ${CMAKE_SOURCE_DIR}/packaging/windows/installer.nsi)
set(AGENT_INSTALLER_FILE
    ${CMAKE_BINARY_DIR}/servidor-impressao-${PROJECT_VERSION}-instalador.exe)

if(AGENT_MAKENSIS)
    set(signing_defines)
    if(AGENT_SIGNING_PFX)
        set(signing_defines -DSIGN_SCRIPT=${AGENT_SIGN_SCRIPT} -DSIGN_TOOL=${AGENT_OSSLSIGNCODE}
                            -DSIGN_PFX=${AGENT_SIGNING_PFX}
                            "-DSIGN_PASSWORD_FILE=${AGENT_SIGNING_PASSWORD_FILE}")
    endif()
    # The programs are named by generator expression, so this file may be included before the
    # targets are made.
    add_custom_command(
        OUTPUT ${AGENT_INSTALLER_FILE}
        COMMAND ${AGENT_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION}
                -DAGENT_EXE=$<TARGET_FILE:servidor-impressao>
                -DFOLDER_LOCK_EXE=$<TARGET_FILE:lock-install-folder>
                -DSETTINGS_EXE=$<TARGET_FILE:agent-settings>
                -DOUTFILE=${AGENT_INSTALLER_FILE} ${signing_defines} ${AGENT_INSTALLER_SCRIPT}
        DEPENDS servidor-impressao $<TARGET_FILE:servidor-impressao> lock-install-folder
                $<TARGET_FILE:lock-install-folder> agent-settings $<TARGET_FILE:agent-settings>
                ${AGENT_INSTALLER_SCRIPT}
                ${CMAKE_SOURCE_DIR}/packaging/windows/servidor-impressao.ico
                ${AGENT_SIGN_SCRIPT} ${AGENT_SIGNING_DEPENDS}
        COMMENT "makensis: ${AGENT_INSTALLER_FILE}, ${AGENT_SIGNING_STATE}"
        VERBATIM)
    add_custom_target(installer DEPENDS ${AGENT_INSTALLER_FILE})
else()
    # The rest of the Windows build needs no makensis: only asking for the installer fails.
    add_custom_target(installer
        COMMAND ${CMAKE_COMMAND} -E echo
                "makensis not found: install Debian's nsis (bash dev/install-packages.sh --windows) and configure again"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()
