# Authenticode signatures for the Windows programs and the installer. Given a code-signing
# certificate with its key in a PKCS#12 file (AGENT_SIGNING_PFX) and its password (a file named
# by AGENT_SIGNING_PASSWORD_FILE, or AGENT_SIGNING_PASSWORD in the build's environment), each
# program is signed as it is linked and makensis signs the installer and its uninstaller, all by
# packaging/windows/sign.sh with Debian's osslsigncode; no timestamp is asked of anyone. Without
# a certificate the build is unsigned and says so. Both values may also come from the environment
# of the first configure.
include_guard(GLOBAL)

set(AGENT_SIGNING_PFX "$ENV{AGENT_SIGNING_PFX}" CACHE FILEPATH
    "PKCS#12 file with the code-signing certificate and key for the Windows programs (empty: unsigned)")
set(AGENT_SIGNING_PASSWORD_FILE "$ENV{AGENT_SIGNING_PASSWORD_FILE}" CACHE FILEPATH
    "File whose first line is the password of AGENT_SIGNING_PFX (empty: AGENT_SIGNING_PASSWORD from the build's environment, or none)")
set(AGENT_SIGN_SCRIPT ${CMAKE_SOURCE_DIR}/packaging/windows/sign.sh)

if(AGENT_SIGNING_PFX)
    find_program(AGENT_OSSLSIGNCODE osslsigncode DOC "Signs the Windows programs (Authenticode)")
    if(NOT AGENT_OSSLSIGNCODE)
        message(FATAL_ERROR "AGENT_SIGNING_PFX is set but osslsigncode is not installed: "
                            "bash dev/install-packages.sh --windows, and configure again")
    endif()
    foreach(file AGENT_SIGNING_PFX AGENT_SIGNING_PASSWORD_FILE)
        if(${file} AND (NOT EXISTS "${${file}}" OR IS_DIRECTORY "${${file}}"))
            message(FATAL_ERROR "${file}: ${${file}} is not a file")
        endif()
    endforeach()
    if("${AGENT_SIGNING_PFX}${AGENT_SIGNING_PASSWORD_FILE}" MATCHES "[\"$`\\\\]")
        message(FATAL_ERROR "AGENT_SIGNING_PFX and AGENT_SIGNING_PASSWORD_FILE may not hold a "
                            "quote, a dollar, a backquote or a backslash: makensis runs the "
                            "signing through the shell")
    endif()
    set(AGENT_SIGNING_STATE "signed with ${AGENT_SIGNING_PFX}")
    message(STATUS "Windows programs: ${AGENT_SIGNING_STATE}")
else()
    set(AGENT_SIGNING_STATE "UNSIGNED (no AGENT_SIGNING_PFX)")
    message(STATUS "Windows programs: ${AGENT_SIGNING_STATE}: set AGENT_SIGNING_PFX and "
                   "AGENT_SIGNING_PASSWORD_FILE to sign them")
endif()
# Changes when the signing does, and so relinks (and signs again) the programs that depend on it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/signing.txt
     CONTENT "${AGENT_SIGNING_STATE}\n${AGENT_SIGNING_PASSWORD_FILE}\n")
set(AGENT_SIGNING_DEPENDS ${CMAKE_BINARY_DIR}/signing.txt ${AGENT_SIGNING_PFX})

# agent_sign_windows_program(TARGET): the program is signed each time it is linked. Called where
# the target is made.
function(agent_sign_windows_program target)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${AGENT_SIGNING_DEPENDS})
    if(AGENT_SIGNING_PFX)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${AGENT_SIGN_SCRIPT} ${AGENT_OSSLSIGNCODE} ${AGENT_SIGNING_PFX}
                    "${AGENT_SIGNING_PASSWORD_FILE}" $<TARGET_FILE:${target}>
            COMMENT "osslsigncode: signing $<TARGET_FILE_NAME:${target}>"
            VERBATIM)
    endif()
endfunction()
