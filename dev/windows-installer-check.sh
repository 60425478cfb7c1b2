#!/usr/bin/env bash
# Installs and uninstalls the agent's Windows installer silently under Wine, in a Wine prefix of
# its own that is removed at the end, and checks what each leaves: the program (the same bytes
# as the built one, when given), the uninstaller, the PDF and LOG folders, the Start-menu shortcut
# (read back through the shell's own IShellLinkW), the "Add/Remove programs" entry, the install
# folder closed to other users; that installing again over an earlier install keeps what the user
# made; that a folder of other things, or with a file of another user, is refused and nothing is
# installed; then that uninstalling removes what was installed and keeps what the user made
# (App.ini, SumatraPDF.exe, what is in PDF and LOG), and that a folder nothing was added to goes
# entirely; and a deployment's options: values the agent would not take end the installer with
# status 3 and their reason on standard error, writing nothing; /AUTOINICIAR with /CNPJ= leaves the
# agent's own autostart link and App.ini as its first run writes it; a reinstall keeps an existing
# App.ini unless /SUBSTITUIR replaces it. Builds nothing of the agent: the installer comes from
# `cmake --build --preset windows --target installer`.
# Wine keeps a file's access list as its Unix permissions alone: what it reads back is the owner
# and those bits (no Administrators entry, no protection flag, nothing inherited by new files), so
# the check sees the folder's grants to anyone else go, not the whole list Windows keeps.
# With --signed-by CA.pem (a signed build's), the program and the uninstaller as installed carry
# signatures that verify against that authority (osslsigncode).
# Usage: dev/windows-installer-check.sh [--signed-by CA.pem] INSTALLER.exe [servidor-impressao.exe]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Wine with a fixed address-space layout (dev/fixed-layout.sh says why).
if [[ -z "${AGENT_INSTALLER_CHECK_LAYOUT:-}" ]]; then
    AGENT_INSTALLER_CHECK_LAYOUT=1 exec "$root/dev/fixed-layout.sh" bash "$0" "$@"
fi
signed_by=
if [[ "${1:-}" == --signed-by ]]; then
    signed_by=$(realpath "$2")
    shift 2
fi
[[ $# -ge 1 && -f "$1" ]] ||
    { echo "usage: $0 [--signed-by CA.pem] INSTALLER.exe [servidor-impressao.exe]" >&2; exit 2; }
installer=$(realpath "$1")
program=${2:+$(realpath "$2")}
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
patience=120

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION command...: PASS or FAIL on the command's status
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
until_true() { # until_true SECONDS command...: polls the command until it succeeds or time is up
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

scratch=$(mktemp -d)
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# Wine stores Windows file names as Unix ones in the locale's character set: the accented
# folders need a UTF-8 one.
if [[ "$(LC_ALL=${LC_ALL:-} LANG=${LANG:-} locale charmap 2>/dev/null)" != UTF-8 ]]; then
    export LC_ALL=C.UTF-8
fi
cleanup() {
    wineserver -k 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
wine_log="$scratch/wine.log"
run() { wine "$@" >>"$wine_log" 2>&1; } # Wine's own chatter goes to the log, shown on failure
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
unix_path() { # a C: path of the prefix as the Unix path Wine keeps it under
    local path=${1//\\//}
    [[ "$path" == [Cc]:/* ]] || return 1
    echo "$WINEPREFIX/drive_c/${path:3}"
}
# Everything to be alive: Wine's processes of this prefix have ended (the uninstaller runs a
# copy of itself from the temporary folder).
settle() { timeout "$patience" wineserver --wait; }

echo "== a Wine prefix of its own"
started=$SECONDS
if ! { wineboot --init >/dev/null 2>&1 && settle; }; then
    echo "FAIL: wineboot could not make $WINEPREFIX"
    exit 1
fi
echo "made in $((SECONDS - started)) s"

# What the check asks Windows itself: the user's folders, what a shell link holds (read through
# IShellLinkW, as Explorer does) and a link written as the agent's "Criar atalho" writes one.
# Results go as UTF-8 lines to the file named first.
cat >"$scratch/shell.cpp" <<'EOF'
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <objidl.h>
#include <sddl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

static std::string Utf8(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

static bool WriteFolder(FILE* out, const char* name, int csidl) {
    wchar_t path[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return false;
    }
    std::fprintf(out, "%s=%s\n", name, Utf8(path).c_str());
    return true;
}

static std::string SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) {
        return "?";
    }
    std::string utf8 = Utf8(text);
    LocalFree(text);
    return utf8;
}

static bool WriteUser(FILE* out) {
    HANDLE token = nullptr;
    BYTE buffer[512];
    DWORD size = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    const bool known = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    if (known) {
        const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
        std::fprintf(out, "user=%s\n", SidText(sid).c_str());
    }
    return known;
}

// The owner of a file or folder and the trustee of each entry of its access list that allows.
static bool WriteAccess(FILE* out, const wchar_t* path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoW(path, SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    std::fprintf(out, "owner=%s\n", SidText(owner).c_str());
    for (DWORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (GetAce(dacl, index, reinterpret_cast<void**>(&ace)) &&
            ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
            std::fprintf(out, "allows=%s\n", SidText(&ace->SidStart).c_str());
        }
    }
    if (dacl == nullptr) {
        std::fprintf(out, "allows=everyone\n");
    }
    LocalFree(descriptor);
    return true;
}

// shell OUT folders | shell OUT access PATH | shell OUT read LINK
// | shell OUT write LINK PROGRAM WORKING-FOLDER
int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        return 2;
    }
    FILE* out = _wfopen(argv[1], L"wb");
    if (out == nullptr) {
        return 2;
    }
    CoInitialize(nullptr);
    const std::wstring command = argv[2];
    bool done = false;
    if (command == L"folders") {
        done = WriteFolder(out, "programs", CSIDL_PROGRAMS) &&
               WriteFolder(out, "startup", CSIDL_STARTUP) &&
               WriteFolder(out, "localappdata", CSIDL_LOCAL_APPDATA) && WriteUser(out);
    } else if (command == L"access" && argc == 4) {
        done = WriteAccess(out, argv[3]);
    } else if ((command == L"read" && argc == 4) || (command == L"write" && argc == 6)) {
        IShellLinkW* link = nullptr;
        IPersistFile* file = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IShellLinkW, reinterpret_cast<void**>(&link))) &&
            SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            if (command == L"read") {
                wchar_t target[MAX_PATH] = L"";
                wchar_t working[MAX_PATH] = L"";
                done = SUCCEEDED(file->Load(argv[3], STGM_READ)) &&
                       SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
                       SUCCEEDED(link->GetWorkingDirectory(working, MAX_PATH));
                std::fprintf(out, "target=%s\nworking=%s\n", Utf8(target).c_str(),
                             Utf8(working).c_str());
            } else {
                done = SUCCEEDED(link->SetPath(argv[4])) &&
                       SUCCEEDED(link->SetWorkingDirectory(argv[5])) &&
                       SUCCEEDED(file->Save(argv[3], TRUE));
            }
        }
        if (file != nullptr) {
            file->Release();
        }
        if (link != nullptr) {
            link->Release();
        }
    }
    std::fclose(out);
    CoUninitialize();
    return done ? 0 : 1;
}
EOF
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -municode -static -o "$scratch/shell.exe" \
    "$scratch/shell.cpp" -lole32 -luuid -lshell32 -ladvapi32 || { echo "FAIL: the shell link reader does not build"; exit 1; }
shell() { # shell COMMAND ARGS...: the reader's answer on stdout
    run "$(windows_path "$scratch/shell.exe")" "$(windows_path "$scratch/shell.out")" "$@" &&
        cat "$scratch/shell.out"
}
answer() { sed -n "s/^$1=//p" <<<"$2"; } # answer NAME TEXT: the value of NAME= in TEXT

folders=$(shell folders) || { echo "FAIL: the user's folders are unknown"; exit 1; }
programs=$(answer programs "$folders")
startup=$(answer startup "$folders")
local_appdata=$(answer localappdata "$folders")
user=$(answer user "$folders")
product="Servidor de impressão remota"
shortcut="$programs\\$product.lnk"
autostart="$startup\\Servidor de impressão.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\servidor-impressao'

# The "Add/Remove programs" entry as `reg export` writes it (UTF-16, whose accents survive,
# unlike the console output of `reg query`): one NAME=VALUE line a value, strings unquoted.
uninstall_entry() {
    rm -f "$scratch/entry.reg"
    run reg export "$key" "$(windows_path "$scratch/entry.reg")" /y || return 1
    iconv -f UTF-16 -t UTF-8 "$scratch/entry.reg" | tr -d '\r' |
        sed -n 's/^"\([^"]*\)"="\(.*\)"$/\1=\2/p; s/^"\([^"]*\)"=\(dword:.*\)$/\1=\2/p' |
        sed 's/\\"/"/g; s/\\\\/\\/g'
}

install_status() { # install_status [FOLDER]: runs the installer silently, into FOLDER when given
    local status=0
    run "$(windows_path "$installer")" /S ${1:+"/D=$1"} || status=$?
    settle
    return "$status"
}

install() { # install [FOLDER]: the installer must end well
    local status=0
    install_status "$@" || status=$?
    if ((status == 0)); then pass "the installer ends with status 0"; else fail "the installer ended with status $status"; fi
}

# Who the folder's access list allows: the installing user, SYSTEM and Administrators alone, and
# the user owns it. The Unix side is what Wine enforces: nothing for other Unix users.
checks_private() { # checks_private FOLDER
    local access trustee unix
    unix=$(unix_path "$1")
    if access=$(shell access "$1"); then
        check "$1 is owned by the installing user ($user)" test "$(answer owner "$access")" == "$user"
        check "$1 allows someone" grep -q '^allows=' <<<"$access"
        while read -r trustee; do
            check "$1 allows $trustee, one of the user, SYSTEM and Administrators" \
                grep -qxE "$user|S-1-5-18|S-1-5-32-544" <<<"$trustee"
        done < <(answer allows "$access")
    else
        fail "the access list of $1 cannot be read"
    fi
    check "$1 is closed to other Unix users (mode $(stat -c %a "$unix"))" \
        test "$(($(stat -c %#a "$unix") & 8#007))" == 0
}

open_to_everyone() { # open_to_everyone PATH: its access list allows Everyone (S-1-1-0)
    local access
    access=$(shell access "$1") && grep -qx 'allows=S-1-1-0' <<<"$access"
}

signed() { # signed FILE: its Authenticode signature verifies against the --signed-by authority
    osslsigncode verify -CAfile "$signed_by" -in "$1" >>"$wine_log" 2>&1
}

uninstall() { # uninstall FOLDER: its uninstaller, silently; waits for the copy it runs from
    local uninstaller
    uninstaller=$(unix_path "$1\\Desinstalar.exe")
    run "$1\\Desinstalar.exe" /S
    check "the uninstaller removes itself within $patience s" \
        until_true "$patience" test ! -e "$uninstaller"
    settle
}

checks_installed() { # checks_installed FOLDER [again]: what the installer must have put there
    local folder=$1 again=${2:-} unix link entry
    unix=$(unix_path "$folder")
    check "the program is in $folder" test -f "$unix/servidor-impressao.exe"
    if [[ -n "$program" ]]; then
        check "the program is the built one" cmp -s "$program" "$unix/servidor-impressao.exe"
    fi
    check "the uninstaller is in $folder" test -f "$unix/Desinstalar.exe"
    if [[ -n "$signed_by" ]]; then
        local file
        for file in servidor-impressao.exe Desinstalar.exe; do
            check "$file as installed is signed by $(basename "$signed_by")" \
                signed "$unix/$file"
        done
    fi
    check "PDF and LOG are folders in $folder" test -d "$unix/PDF" -a -d "$unix/LOG"
    # Installed again, the deployment's own SumatraPDF.exe is there.
    [[ -n "$again" ]] || check "SumatraPDF.exe is not shipped" test ! -e "$unix/SumatraPDF.exe"
    checks_private "$folder"
    if link=$(shell read "$shortcut"); then
        pass "the Start-menu shortcut reads back"
        check "the shortcut starts $folder\\servidor-impressao.exe" \
            test "$(answer target "$link")" == "$folder\\servidor-impressao.exe"
        check "the shortcut starts it in $folder" test "$(answer working "$link")" == "$folder"
    else
        fail "no Start-menu shortcut $shortcut"
    fi
    if entry=$(uninstall_entry); then
        pass "the Add/Remove programs entry exists"
        local expected=(
            "DisplayName=$product"
            "DisplayVersion=$version"
            "DisplayIcon=$folder\\servidor-impressao.exe,0"
            "InstallLocation=$folder"
            "UninstallString=\"$folder\\Desinstalar.exe\""
            "QuietUninstallString=\"$folder\\Desinstalar.exe\" /S"
            "NoModify=dword:00000001"
            "NoRepair=dword:00000001")
        for line in "${expected[@]}"; do
            check "the entry holds $line" grep -qxF -- "$line" <<<"$entry"
        done
    else
        fail "no Add/Remove programs entry $key"
    fi
}

entry_absent() { ! run reg query "$key"; }

checks_uninstalled() { # checks_uninstalled FOLDER: what the uninstaller must have removed
    local unix
    unix=$(unix_path "$1")
    check "the program is gone" test ! -e "$unix/servidor-impressao.exe"
    check "the uninstaller is gone" test ! -e "$unix/Desinstalar.exe"
    check "the Start-menu shortcut is gone" test ! -e "$(unix_path "$shortcut")"
    check "the Add/Remove programs entry is gone" entry_absent
}

echo "== installed silently into an accented folder, then again over it, then uninstalled after use"
folder='C:\Programas\Impressão'
unix=$(unix_path "$folder")
started=$SECONDS
# The parent that the folder would inherit from lets everyone in, as C:\ does on Windows.
mkdir -p "$(unix_path 'C:\Programas')"
chmod 755 "$(unix_path 'C:\Programas')"
check "C:\Programas, the parent, lets everyone in" open_to_everyone 'C:\Programas'
install "$folder"
checks_installed "$folder"
# What a user and a deployment add: the settings, SumatraPDF, a document waiting, a log; and the
# agent's own autostart link, which would start a removed program at each log-in.
mkdir -p "$scratch/user"
printf '[PARAMETROS]\r\nCNPJ=12345678000195\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n' >"$scratch/user/App.ini"
printf 'MZ não é o SumatraPDF de verdade' >"$scratch/user/SumatraPDF.exe"
printf '%%PDF-1.4\n%%%%EOF\n' >"$scratch/user/documento.pdf"
printf '01/02/2024 10:00:00 - Sem conexão com o banco de dados\r\n' >"$scratch/user/AppErro.txt"
added=(App.ini SumatraPDF.exe PDF/documento.pdf LOG/AppErro.txt)
for file in "${added[@]}"; do
    cp "$scratch/user/$(basename "$file")" "$unix/$file"
done
check "the autostart link is written as the agent writes it" \
    shell write "$autostart" "$folder\\servidor-impressao.exe" "$folder"
# A new version over the earlier one: the folder holds the agent, so it is taken again.
install "$folder"
checks_installed "$folder" again
for file in "${added[@]}"; do
    check "$file stays, unchanged, after installing again" cmp -s "$scratch/user/$(basename "$file")" "$unix/$file"
done
uninstall "$folder"
checks_uninstalled "$folder"
check "the autostart link is gone" test ! -e "$(unix_path "$autostart")"
for file in "${added[@]}"; do
    check "$file stays, unchanged" cmp -s "$scratch/user/$(basename "$file")" "$unix/$file"
done
echo "took $((SECONDS - started)) s"

# refused FOLDER FILE...: the installer must stop with the status of an aborted install (2),
# install nothing, and leave the folder's files (given relative to it) as they were.
refused() {
    local folder=$1 unix status=0 file
    shift
    unix=$(unix_path "$folder")
    install_status "$folder" || status=$?
    check "the installer stops with status 2 (it ended with $status)" test "$status" == 2
    check "no program is installed in $folder" test ! -e "$unix/Desinstalar.exe" -a ! -e "$unix/PDF"
    check "no Start-menu shortcut is made" test ! -e "$(unix_path "$shortcut")"
    check "no Add/Remove programs entry is made" entry_absent
    for file in "$@"; do
        check "$file stays, unchanged" cmp -s "$scratch/before/$file" "$unix/$file"
    done
    check "$folder keeps its permissions (Everyone still in)" open_to_everyone "$folder"
}

echo "== refused: a folder of other things, an earlier install holding another user's file"
started=$SECONDS
folder='C:\Programas\Planilhas'
unix=$(unix_path "$folder")
mkdir -p "$unix" "$scratch/before"
chmod 755 "$unix"
printf 'PK não é uma planilha de verdade' >"$unix/Custos.xlsx"
cp "$unix/Custos.xlsx" "$scratch/before/Custos.xlsx"
refused "$folder" Custos.xlsx
# Another user's SumatraPDF.exe in an earlier install: that user could swap it for another program
# after the install, whatever the folder's list. Wine reports a file of another Unix user as
# owned by Anonymous Logon (S-1-5-7).
folder='C:\Programas\Antiga'
unix=$(unix_path "$folder")
mkdir -p "$unix"
chmod 755 "$unix"
printf 'MZ antigo' >"$unix/servidor-impressao.exe"
printf 'MZ de outra pessoa' >"$unix/SumatraPDF.exe"
cp "$unix/servidor-impressao.exe" "$unix/SumatraPDF.exe" "$scratch/before/"
if chown nobody "$unix/SumatraPDF.exe" 2>/dev/null; then
    refused "$folder" servidor-impressao.exe SumatraPDF.exe
else
    echo "SKIP: a file of another user needs chown (run as root)"
fi
echo "took $((SECONDS - started)) s"

# deploy FOLDER OPTION...: the installer run silently with a deployment's options; its status is
# the function's, what it wrote on standard error goes to $scratch/deploy.err.
deploy() {
    local folder=$1 status=0
    shift
    wine "$(windows_path "$installer")" /S "$@" "/D=$folder" 2>"$scratch/deploy.err" >>"$wine_log" || status=$?
    settle
    return "$status"
}
settings() { printf '[PARAMETROS]\r\nCNPJ=%s\r\nAPAGAR=%s\r\nADOBE=%s\r\nSUMATRA=%s\r\n' "$@"; }
holds() { cmp -s <(settings "${@:2}") "$1"; } # holds FILE CNPJ APAGAR ADOBE SUMATRA: exactly those

echo "== a deployment: refused values write nothing; autostart and CNPJ; App.ini kept, then replaced"
started=$SECONDS
folder='C:\Programas\Implantação'
unix=$(unix_path "$folder")
# Each refused before anything is written, with status 3 and its reason on standard error: one
# line of UTF-8 that a deployment tool logs.
refusals=(
    "a CNPJ of 13 digits|CNPJ inválido: \"1234567800019\"|/CNPJ=1234567800019"
    "a CNPJ of 15 digits|CNPJ inválido|/CNPJ=123456780001950"
    "a CNPJ with a letter|CNPJ inválido|/CNPJ=12345678000l95"
    "an empty CNPJ|CNPJ inválido|/CNPJ="
    "a print option other than S or N|Valor inválido para APAGAR: \"sim\". Use S ou N.|/CNPJ=12345678000195|/APAGAR=sim"
    "a print option without a CNPJ|só vale junto com /CNPJ=|/SUMATRA=N")
for refusal in "${refusals[@]}"; do
    IFS='|' read -r what reason options <<<"$refusal"
    IFS='|' read -ra options <<<"$options"
    status=0
    deploy "$folder" /AUTOINICIAR "${options[@]}" || status=$?
    check "$what: the installer ends with status 3 (it ended with $status)" test "$status" == 3
    check "$what: standard error says \"$reason\"" grep -qF -- "$reason" "$scratch/deploy.err"
    check "$what: nothing is written" test ! -e "$unix" -a ! -e "$(unix_path "$shortcut")" \
        -a ! -e "$(unix_path "$autostart")"
    check "$what: no Add/Remove programs entry is made" entry_absent
done
# The CNPJ as its digits: the slash of its punctuation would begin another option.
deploy "$folder" /AUTOINICIAR /CNPJ=01234567000195 /APAGAR=S
check "deployed with autostart and a CNPJ: status 0" test "$?" == 0
checks_installed "$folder"
# As the first-run capture writes it: the digits alone, CRLF, the keys in the agent's order.
check "App.ini holds the CNPJ's digits and the print options" holds "$unix/App.ini" 01234567000195 S N S
if link=$(shell read "$autostart"); then
    pass "the autostart link reads back"
    # As the agent's "Criar atalho" writes it: the folder with a trailing backslash.
    check "the autostart link starts $folder\\servidor-impressao.exe" \
        test "$(answer target "$link")" == "$folder\\servidor-impressao.exe"
    check "the autostart link starts it in $folder\\" test "$(answer working "$link")" == "$folder\\"
else
    fail "no autostart link $autostart"
fi
cp "$unix/App.ini" "$scratch/deployed.ini"
# The operator changed the CNPJ since: a reinstall with other values keeps it.
settings 98765432000110 N N S >"$unix/App.ini"
cp "$unix/App.ini" "$scratch/changed.ini"
deploy "$folder" /CNPJ=11222333000181 /SUMATRA=N
check "installed again with a CNPJ: status 0" test "$?" == 0
check "an existing App.ini stays as it was" cmp -s "$scratch/changed.ini" "$unix/App.ini"
deploy "$folder" /CNPJ=11222333000181 /ADOBE=S /SUMATRA=N /SUBSTITUIR
check "installed again with /SUBSTITUIR: status 0" test "$?" == 0
check "App.ini is replaced as a whole" holds "$unix/App.ini" 11222333000181 N S N
check "nothing is left beside it" test ! -e "$unix/App.ini.novo"
# Refused over an install: the earlier one and its settings stay.
deploy "$folder" /CNPJ=1122233300018 /SUBSTITUIR
check "a refused CNPJ over an install: status 3" test "$?" == 3
check "the earlier App.ini stays" holds "$unix/App.ini" 11222333000181 N S N
uninstall "$folder"
checks_uninstalled "$folder"
check "the autostart link is gone" test ! -e "$(unix_path "$autostart")"
check "App.ini stays" test -f "$unix/App.ini"
rm -rf "$unix"
echo "took $((SECONDS - started)) s"

echo "== installed silently into the default folder, then uninstalled unused"
folder="$local_appdata\\Programs\\$product"
started=$SECONDS
install
checks_installed "$folder"
uninstall "$folder"
checks_uninstalled "$folder"
check "nothing is left of $folder" test ! -e "$(unix_path "$folder")"
echo "took $((SECONDS - started)) s"

if ((failures > 0)); then
    echo "-- Wine's output:"
    grep -v '^$' "$wine_log"
    echo "windows installer check FAILED: $failures failure(s)"
    exit 1
fi
echo "windows installer check passed: $(basename "$installer") ($(du -k "$installer" | cut -f1) KiB)"
