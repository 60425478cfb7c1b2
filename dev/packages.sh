# Debian packages the project needs, sourced by the dev/ scripts.
# Build and unit tests.
AGENT_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
    uuid-dev libmariadb-dev libcups2-dev libcurl4-openssl-dev nlohmann-json3-dev libx11-dev
    googletest libgtest-dev libgmock-dev libssl-dev locales
    # Qt's CMake package looks for it (and says "Could NOT find XKB" without it).
    libxkbcommon-dev
)
# The Debian package (CPack's DEB generator: dpkg-shlibdeps finds the run-time libraries, and
# file picks out the programs it looks at).
AGENT_PACKAGING_PACKAGES=(dpkg-dev file)
# The Windows build (mingw-w64, the -posix compilers) and Wine, which runs its tests; nsis
# (makensis) builds the Windows installer; osslsigncode signs the programs and the installer.
AGENT_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 nsis osslsigncode)
# Real readers of the agent's autostart entry, for its tests: the freedesktop.org checker and
# GLib's launcher (gio); Python, which runs the tests' hostile stand-in for the database server;
# clang-tidy, which dev/test.sh runs on the toolkit-free core.
AGENT_TEST_TOOL_PACKAGES=(desktop-file-utils libglib2.0-bin python3 clang-tidy)
# A real X display for the window tests that need one (the agent's dialogs driven by keystrokes),
# with a notification area and a window manager.
AGENT_DISPLAY_PACKAGES=(xvfb xauth xdotool x11-utils trayer openbox)
# The local services the integration tests run against (dev/mariadb.sh, dev/cups.sh, dev/probe.sh).
AGENT_SERVICE_PACKAGES=(mariadb-server mariadb-client cups cups-client socat openssl)
# The three-node Galera cluster behind HAProxy for the tests that need one (dev/galera.sh and
# dev/install-packages.sh --cluster install them): Galera's library, mariabackup and socat for
# its full state transfers, Python for the health responder that HAProxy asks.
AGENT_CLUSTER_PACKAGES=(mariadb-server mariadb-client galera-4 mariadb-backup socat haproxy python3)
# A single-byte locale for the tests of text written in the locale's character set.
AGENT_TEST_LOCALE=(pt_BR ISO-8859-1 pt_BR.iso88591)
