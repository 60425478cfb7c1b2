# The agent as a Debian package (cmake --build --preset release --target package): the program in
# bin, the launcher that prepares each user's working folder, a desktop entry and an icon. The
# run-time libraries come from dpkg-shlibdeps; the rest are named here.
include_guard(GLOBAL)

set(AGENT_PACKAGE_NAME "servidor-impressao")
set(AGENT_PACKAGE_MAINTAINER "Servidor de impressão remota <suporte@example.com>"
    CACHE STRING "Maintainer field of the Debian package")

# The launcher finds the program as ../../bin beside itself: keep the two destinations together.
install(TARGETS servidor-impressao RUNTIME DESTINATION bin)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/iniciar
        DESTINATION libexec/${AGENT_PACKAGE_NAME})
configure_file(${CMAKE_SOURCE_DIR}/packaging/servidor-impressao.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${AGENT_PACKAGE_NAME}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${AGENT_PACKAGE_NAME}.desktop
        DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/servidor-impressao.svg
        DESTINATION share/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${AGENT_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${AGENT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Servidor de impressão remota")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Agente que imprime os documentos enviados a este computador.\n"
       "Publica as impressoras do computador no banco de dados da empresa, busca os documentos\n"
       "pendentes a cada segundo e os imprime na impressora indicada.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's platform plugins (the X display and
# offscreen), and the system's certificate authorities, which TLS peers are checked against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ca-certificates")
# The print system may also be a CUPS server elsewhere (CUPS_SERVER, client.conf).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups")
include(CPack)
