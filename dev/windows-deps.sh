#!/usr/bin/env bash
# Cross-builds, once, the libraries the Windows build links that Debian does not ship for
# mingw-w64, into a cache folder that later runs reuse (dev/run/windows-deps/<name>):
#   mariadb-connector-c  MariaDB Connector/C from Debian's mariadb source package (its libmariadb
#                        folder, which Debian's patches do not touch), static, TLS
#                        through Schannel, with the caching_sha2_password and sha256_password
#                        login plugins built in (MySQL 8's default login needs the first).
#                        Its chain engine for a CA file is set up with the Windows 7 layout of
#                        CERT_CHAIN_ENGINE_CONFIG (the same fields, no dwExclusiveFlags), which
#                        Windows takes as well and Wine's crypt32 takes alone: with the newer
#                        layout Wine refuses every CA file ("Invalid parameter").
#                        A chain that stops short of the trusted authorities is refused
#                        (Wine's SSL policy does not).
#   curl                 libcurl from Debian's curl source package with Debian's patches (its
#                        security fixes), static, HTTP and HTTPS only, TLS through Schannel,
#                        Unicode (UTF-8 file names, such as a CA file's). dpkg-source unpacks it.
#   nlohmann-json        the JSON header library, copied from Debian's own package (header only,
#                        the same on both systems) so that no Linux include folder enters the build.
# A library is rebuilt when its recipe here changes (the recipe number in its folder).
# The sources come through apt-get source with a private sources list and state, built from the
# mirror this machine's apt sources name; the system's own sources and lists are never touched.
# Usage: dev/windows-deps.sh   (prints the install prefix of each library)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cache=${AGENT_WINDOWS_DEPS:-$here/run/windows-deps}
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
mkdir -p "$cache"
trap 'echo "dev/windows-deps.sh: failed at line $LINENO; the build logs are in $cache/build" >&2' ERR

# The first address this machine's apt sources give for Debian's main archive (one-line lists and
# deb822 .sources files; either kind may be missing).
mirror() {
    local file lists=() sources=()
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f "$file" ]] && lists+=("$file")
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$file" ]] && sources+=("$file")
    done
    {
        if ((${#lists[@]} > 0)); then
            awk '$1 == "deb" { sub(/\[[^]]*\] */, ""); if ($3 == "bookworm") print $2 }' "${lists[@]}"
        fi
        if ((${#sources[@]} > 0)); then
            awk '/^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") print uri }' "${sources[@]}"
        fi
    } | sed -n 1p
}

# fetch_source PACKAGE: the source package's files in $cache/source, through a private apt setup.
fetch_source() {
    local apt="$cache/apt" url
    url=$(mirror)
    url=${url:-http://deb.debian.org/debian}
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$cache/source"
    echo "deb-src $url bookworm main" >"$apt/sources.list"
    local options=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=-"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
    mkdir -p "$cache/build"
    local log="$cache/build/fetch-$1.log"
    apt-get "${options[@]}" update -q >"$log" 2>&1
    (cd "$cache/source" && apt-get "${options[@]}" source --download-only -q "$1" >>"$log" 2>&1)
}

# The newest source tarball of a package in the cache, fetched when there is none.
source_tarball() {
    compgen -G "$cache/source/$1_*.orig.tar.*" >/dev/null || fetch_source "$1"
    ls "$cache"/source/"$1"_*.orig.tar.* | grep -v '\.asc$' | sort -V | tail -n 1
}

# The top folder a Debian source tarball holds: name_X.Y.Z.orig.tar.gz holds name-X.Y.Z/.
tarball_top() {
    local top
    top=$(basename "$1")
    top=${top%.orig.tar.*}
    echo "${top/_/-}"
}

# built NAME RECIPE: whether the library NAME is installed in the cache by this recipe.
built() {
    [[ -f "$cache/$1/recipe" && "$(cat "$cache/$1/recipe")" == "$2" ]]
}

# cmake_install NAME RECIPE SOURCE [cmake options]: builds the CMake project in SOURCE for Windows
# and installs it as the library NAME, with its log in $cache/build/NAME.log.
cmake_install() {
    local name=$1 recipe=$2 source=$3
    shift 3
    local build="$cache/build/$name" prefix="$cache/$name" log="$cache/build/$name.log"
    rm -rf "$build"
    mkdir -p "$build"
    cmake -G Ninja -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$log" 2>&1
    cmake --build "$build" >>"$log" 2>&1
    rm -rf "$prefix"
    cmake --install "$build" >>"$log" 2>&1
    echo "$recipe" >"$prefix/recipe"
}

connector_c() {
    local recipe=4 tarball top
    if ! built mariadb-connector-c "$recipe"; then
        tarball=$(source_tarball mariadb)
        top=$(tarball_top "$tarball")
        mkdir -p "$cache/src"
        rm -rf "$cache/src/$top/libmariadb"
        tar -xf "$tarball" -C "$cache/src" --wildcards "$top/libmariadb/*"
        local certs="$cache/src/$top/libmariadb/libmariadb/secure/schannel_certs.c"
        grep -q 'EngineConfig.cbSize = sizeof(EngineConfig);' "$certs"
        sed -i 's/EngineConfig.cbSize = sizeof(EngineConfig);/EngineConfig.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, dwExclusiveFlags);/' "$certs"
        # A server certificate whose chain stops short of the trusted authorities (its issuer
        # unknown) is refused before the policy check: Windows' SSL policy refuses it, Wine's
        # lets it pass, and a relay sending a certificate from any other authority got the login.
        grep -q 'FAIL("CertGetCertificateChain failed");' "$certs"
        perl -0pi -e 's/(FAIL\("CertGetCertificateChain failed"\);\n    goto cleanup;\n  \}\n)/$1\n  if (pChainContext->TrustStatus.dwErrorStatus & CERT_TRUST_IS_PARTIAL_CHAIN)\n  {\n    SetLastError(CERT_E_CHAINING);\n    FAIL("Server certificate validation failed");\n  }\n/' "$certs"
        grep -q 'CERT_TRUST_IS_PARTIAL_CHAIN' "$certs"
        # The CA and CRL files are named in UTF-8, as the agent's strings are, and opened through
        # the wide API: the ANSI CreateFile could open no file under a folder whose name leaves
        # the ANSI code page. A name past MAX_PATH is opened in its \\?\ form, which Windows takes
        # whether or not the process is long-path aware.
        local open_utf8_file
        open_utf8_file=$(
            cat <<'C'
/* Opens for reading the file FILE names in UTF-8; INVALID_HANDLE_VALUE with the last error set
   when it cannot. */
static HANDLE open_utf8_file(const char* file)
{
  HANDLE handle = INVALID_HANDLE_VALUE;
  wchar_t *name = NULL, *full = NULL, *prefixed = NULL;
  DWORD error = ERROR_SUCCESS;
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, file, -1, NULL, 0);
  if (length <= 0)
    return INVALID_HANDLE_VALUE;
  name = (wchar_t*)LocalAlloc(0, length * sizeof(wchar_t));
  if (!name)
    return INVALID_HANDLE_VALUE;
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, file, -1, name, length);
  if (length > MAX_PATH - 12 && wcsncmp(name, L"\\\\?\\", 4) != 0)
  {
    /* The \\?\ form takes a full path with backslashes only: GetFullPathNameW makes one. */
    DWORD full_length = GetFullPathNameW(name, 0, NULL, NULL);
    if (full_length > 0 && (full = (wchar_t*)LocalAlloc(0, full_length * sizeof(wchar_t))) &&
        GetFullPathNameW(name, full_length, full, NULL) > 0 &&
        (prefixed = (wchar_t*)LocalAlloc(0, (full_length + 8) * sizeof(wchar_t))))
    {
      if (wcsncmp(full, L"\\\\", 2) == 0)
      {
        wcscpy(prefixed, L"\\\\?\\UNC");
        wcscat(prefixed, full + 1);
      }
      else
      {
        wcscpy(prefixed, L"\\\\?\\");
        wcscat(prefixed, full);
      }
    }
  }
  handle = CreateFileW(prefixed ? prefixed : name, GENERIC_READ, FILE_SHARE_READ, NULL,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  error = GetLastError();
  LocalFree(prefixed);
  LocalFree(full);
  LocalFree(name);
  SetLastError(error);
  return handle;
}
C
        )
        grep -q 'HANDLE file_handle = CreateFile(file, GENERIC_READ, FILE_SHARE_READ, NULL,' "$certs"
        perl -0pi -e 's/  HANDLE file_handle = CreateFile\(file, GENERIC_READ, FILE_SHARE_READ, NULL,\n    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL\);\n/  HANDLE file_handle = open_utf8_file(file);\n/' "$certs"
        OPEN_UTF8_FILE=$open_utf8_file perl -0pi -e 's/(\/\*\n  Load file into memory\.)/$ENV{OPEN_UTF8_FILE}\n\n$1/' "$certs"
        grep -q 'HANDLE file_handle = open_utf8_file(file);' "$certs"
        grep -q 'static HANDLE open_utf8_file' "$certs"
        cmake_install mariadb-connector-c "$recipe" "$cache/src/$top/libmariadb" \
            -DWITH_SSL=SCHANNEL -DWITH_UNIT_TESTS=OFF -DWITH_CURL=OFF -DWITH_EXTERNAL_ZLIB=OFF \
            -DCLIENT_PLUGIN_REMOTE_IO=OFF -DCLIENT_PLUGIN_CACHING_SHA2_PASSWORD=STATIC \
            -DCLIENT_PLUGIN_SHA256_PASSWORD=STATIC -DCLIENT_PLUGIN_CLIENT_ED25519=STATIC \
            -DCLIENT_PLUGIN_DIALOG=OFF -DCLIENT_PLUGIN_AUTH_GSSAPI_CLIENT=OFF
    fi
    echo "$cache/mariadb-connector-c"
}

curl_lib() {
    local recipe=2 dsc tree="$cache/src/curl"
    if ! built curl "$recipe"; then
        source_tarball curl >/dev/null # fetches the source package when missing
        # Unpacked with Debian's patches applied: the security fixes of the stable release. apt
        # checked the files against the archive's signed index; dpkg-source checks them against
        # the .dsc (and says it has no key for the .dsc's own signature).
        dsc=$(ls "$cache"/source/curl_*.dsc | sort -V | tail -n 1)
        mkdir -p "$cache/src" "$cache/build"
        rm -rf "$tree"
        dpkg-source -x "$dsc" "$tree" >"$cache/build/curl-unpack.log" 2>&1
        cmake_install curl "$recipe" "$tree" \
            -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
            -DHTTP_ONLY=ON -DENABLE_UNICODE=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
            -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_ZLIB=OFF \
            -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_DISABLE_LDAP=ON
    fi
    echo "$cache/curl"
}

nlohmann_json() {
    local prefix="$cache/nlohmann-json"
    if [[ ! -f /usr/include/nlohmann/json.hpp ]]; then
        echo "no /usr/include/nlohmann/json.hpp: install nlohmann-json3-dev" >&2
        return 1
    fi
    if ! diff -rq /usr/include/nlohmann "$prefix/include/nlohmann" >/dev/null 2>&1; then
        rm -rf "$prefix"
        mkdir -p "$prefix/include"
        cp -r /usr/include/nlohmann "$prefix/include/"
    fi
    echo "$prefix"
}

connector_c
curl_lib
nlohmann_json
