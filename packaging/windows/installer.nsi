; The agent's Windows installer, built by makensis (cmake --build --preset windows --target installer).
; It installs for the current user alone, without elevation: the agent, the PDF and LOG folders it
; works in (it never creates them), an uninstaller, a Start-menu entry and the "Add/Remove
; programs" entry. SumatraPDF.exe is not ours to ship: a deployment adds it to the install folder.
; The install folder is the installing user's alone (with SYSTEM and Administrators): a folder it
; cannot make so stops the install before anything is written.
; Silent use: installer.exe /S [options] [/D=folder] (/D last, unquoted); Desinstalar.exe /S.
; Options for a deployment (any order, names in any case; values may be quoted):
;   /CNPJ=cnpj      App.ini gets this CNPJ, so the agent starts without asking for it; it must pass
;                   the first-run dialog's rule (14 digits; dots and a hyphen may stay, but a slash
;                   would begin another option: give the digits)
;   /APAGAR=S|N /ADOBE=S|N /SUMATRA=S|N
;                   the print options written with it (default: the first run's N, N and S);
;                   only together with /CNPJ
;   /SUBSTITUIR     an existing App.ini is replaced (otherwise it is kept as it is)
;   /AUTOINICIAR    the agent starts at log-in: the Startup-folder link its own menu command makes
; A value the agent would not take ends the installer with status 3 before anything is written;
; with /S its reason goes, as one UTF-8 line, to the installer's standard error.
;
; Defines (makensis -D...):
;   VERSION          the agent's version, major.minor.patch (required)
;   AGENT_EXE        the built servidor-impressao.exe (required)
;   FOLDER_LOCK_EXE  the built lock-install-folder.exe, which makes the folder private (required)
;   SETTINGS_EXE     the built agent-settings.exe, which checks and writes App.ini and the
;                    autostart link with the agent's own code (required)
;   OUTFILE    the installer to write (default: servidor-impressao-<version>-instalador.exe)
;   SIGN_SCRIPT, SIGN_TOOL, SIGN_PFX, SIGN_PASSWORD_FILE
;              when SIGN_PFX is given, the uninstaller and the installer are signed as they are
;              made: SIGN_SCRIPT (packaging/windows/sign.sh) is run with the other three and the
;              file (cmake/WindowsSigning.cmake says what they are); a failure stops the build
; makensis works in this file's folder: relative paths are taken from here.

Unicode true
Target amd64-unicode

!ifndef VERSION
    !error "Pass the agent's version: makensis -DVERSION=0.1.0 ..."
!endif
!ifndef AGENT_EXE
    !error "Pass the built agent: makensis -DAGENT_EXE=path/servidor-impressao.exe ..."
!endif
!ifndef FOLDER_LOCK_EXE
    !error "Pass the built folder lock: makensis -DFOLDER_LOCK_EXE=path/lock-install-folder.exe ..."
!endif
!ifndef SETTINGS_EXE
    !error "Pass the built settings helper: makensis -DSETTINGS_EXE=path/agent-settings.exe ..."
!endif
!ifndef OUTFILE
    !define OUTFILE "servidor-impressao-${VERSION}-instalador.exe"
!endif

!define PRODUCT "Servidor de impressão remota"
!define PROGRAM "servidor-impressao.exe"
!define UNINSTALLER "Desinstalar.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; The link that the agent's "Criar atalho para iniciar automáticamente" writes in the Startup folder.
!define AUTOSTART "$SMSTARTUP\Servidor de impressão.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\servidor-impressao"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; A new version goes where the previous one is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
!ifdef SIGN_PFX
    !define SIGN_COMMAND '"${SIGN_SCRIPT}" "${SIGN_TOOL}" "${SIGN_PFX}" "${SIGN_PASSWORD_FILE}"'
    ; The uninstaller is made here and written as it is by the installer, so it is signed here.
    !uninstfinalize '${SIGN_COMMAND} "%1"' = 0
    !finalize '${SIGN_COMMAND} "%1"' = 0
!endif
ManifestDPIAware true
ShowInstDetails show
ShowUninstDetails show

; The version information names no copyright holder.
!pragma warning disable 9100
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

; The deployment's options, read by .onInit.
Var HasCnpj
Var Cnpj
Var Apagar
Var Adobe
Var Sumatra
Var ReplaceSettings
Var Autostart

!define MUI_ICON "servidor-impressao.ico"
!define MUI_UNICON "servidor-impressao.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartAgent
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "PortugueseBR"

VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileDescription" "Instalador do ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductVersion" "${VERSION}"

Section "${PRODUCT}" SectionAgent
    SectionIn RO
    ; First the folder becomes private: one chosen outside the profile (C:\Programas\...) would
    ; inherit "Authenticated Users: Modify" from C:\, and any user of the computer could replace
    ; the agent or the viewer it starts, or read the documents in PDF. The helper makes a new
    ; folder with an access list for this user, SYSTEM and Administrators alone, inherited by all
    ; within; it takes an existing folder only when it is empty or an earlier install whose files
    ; all belong to those three. Otherwise nothing is installed: its reason is shown (with /S the
    ; installer ends with status 2).
    StrCpy $R0 ""
    Call RunFolderLock
    ${If} $R1 != ""
        DetailPrint "$R1"
        MessageBox MB_OK|MB_ICONSTOP "$R1$\r$\n$\r$\nNada foi instalado." /SD IDOK
        Abort
    ${EndIf}
    ; The settings before the program: a program that would ask for the CNPJ is never left
    ; behind a failed deployment.
    ${If} $HasCnpj == 1
        StrCpy $R0 '/write "$INSTDIR" "$Cnpj" "$Apagar" "$Adobe" "$Sumatra" $ReplaceSettings'
        Call RunSettings
        ${If} $0 != 0
            MessageBox MB_OK|MB_ICONSTOP "$R1$\r$\n$\r$\nO programa não foi instalado." /SD IDOK
            Abort
        ${EndIf}
    ${EndIf}
    ; The output folder is also the working folder of the shortcut made below.
    SetOutPath "$INSTDIR"
    File "/oname=${PROGRAM}" "${AGENT_EXE}"
    CreateDirectory "$INSTDIR\PDF"
    CreateDirectory "$INSTDIR\LOG"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortCut "${SHORTCUT}" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0
    ${If} $Autostart == 1
        StrCpy $R0 '/autostart "$INSTDIR\${PROGRAM}"'
        Call RunSettings
        ${If} $0 != 0
            MessageBox MB_OK|MB_ICONEXCLAMATION "$R1" /SD IDOK
        ${EndIf}
    ${EndIf}

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize ${SectionAgent} $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Runs the folder's helper on $INSTDIR with the option in $R0 ("" to make the folder private,
; "/check" only to ask whether it would be taken). $R1: empty when it is, otherwise why not.
Function RunFolderLock
    InitPluginsDir
    File "/oname=$PLUGINSDIR\lock-install-folder.exe" "${FOLDER_LOCK_EXE}"
    Delete "$PLUGINSDIR\pasta.txt"
    StrCpy $R1 ""
    ClearErrors
    ExecWait '"$PLUGINSDIR\lock-install-folder.exe" $R0 "$INSTDIR" "$PLUGINSDIR\pasta.txt"' $0
    ${If} ${Errors}
    ${OrIf} $0 != 0
        StrCpy $R1 "Não foi possível restringir o acesso à pasta $INSTDIR ao seu usuário."
        ClearErrors
        FileOpen $2 "$PLUGINSDIR\pasta.txt" r
        ${IfNot} ${Errors}
            FileReadUTF16LE $2 $3
            FileClose $2
            ${If} $3 != ""
                StrCpy $R1 $3
            ${EndIf}
        ${EndIf}
    ${EndIf}
FunctionEnd

; Runs the settings helper with the arguments in $R0 and the report file last. $0: its status
; (0 done, 3 a value refused, otherwise failed); $R1: what it did or why not, also shown in the
; details.
Function RunSettings
    InitPluginsDir
    File "/oname=$PLUGINSDIR\agent-settings.exe" "${SETTINGS_EXE}"
    Delete "$PLUGINSDIR\configuracao.txt"
    StrCpy $R1 ""
    ClearErrors
    ExecWait '"$PLUGINSDIR\agent-settings.exe" $R0 "$PLUGINSDIR\configuracao.txt"' $0
    ${If} ${Errors}
        StrCpy $0 1
    ${EndIf}
    ClearErrors
    FileOpen $2 "$PLUGINSDIR\configuracao.txt" r
    ${IfNot} ${Errors}
        FileReadUTF16LE $2 $R1
        FileClose $2
    ${EndIf}
    ${If} $R1 == ""
    ${AndIf} $0 != 0
        StrCpy $R1 "Não foi possível gravar a configuração do ${PRODUCT} (situação $0)."
    ${EndIf}
    DetailPrint "$R1"
FunctionEnd

; One line of UTF-8 on the standard error the installer was given, if any: what a deployment
; tool running it silently can log. $R1: the text.
Function WriteStandardError
    System::Call 'kernel32::GetStdHandle(i -12) p .r1'
    ${If} $1 P<> 0
    ${AndIf} $1 P<> -1
        StrLen $2 "$R1"
        IntOp $2 $2 * 3
        IntOp $2 $2 + 3
        System::Alloc $2
        Pop $3
        ; Through a register: the text may hold quotes.
        StrCpy $6 "$R1$\r$\n"
        System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r6, i -1, p r3, i r2, p 0, p 0) i .r4'
        ${If} $4 > 1
            IntOp $4 $4 - 1
            System::Call 'kernel32::WriteFile(p r1, p r3, i r4, *i .r5, p 0)'
        ${EndIf}
        System::Free $3
    ${EndIf}
FunctionEnd

; Reads the deployment's options. A value the agent would not take ends the installer here,
; before anything is written, with status 3.
Function .onInit
    ${GetParameters} $R2
    StrCpy $HasCnpj 0
    ClearErrors
    ${GetOptions} $R2 "/CNPJ=" $Cnpj
    ${IfNot} ${Errors}
        StrCpy $HasCnpj 1
    ${EndIf}
    StrCpy $R3 ""
    ClearErrors
    ${GetOptions} $R2 "/APAGAR=" $Apagar
    ${IfNot} ${Errors}
        StrCpy $R3 "/APAGAR"
    ${EndIf}
    ClearErrors
    ${GetOptions} $R2 "/ADOBE=" $Adobe
    ${IfNot} ${Errors}
        StrCpy $R3 "/ADOBE"
    ${EndIf}
    ClearErrors
    ${GetOptions} $R2 "/SUMATRA=" $Sumatra
    ${IfNot} ${Errors}
        StrCpy $R3 "/SUMATRA"
    ${EndIf}
    StrCpy $ReplaceSettings KEEP
    ClearErrors
    ${GetOptions} $R2 "/SUBSTITUIR" $0
    ${IfNot} ${Errors}
        StrCpy $ReplaceSettings REPLACE
    ${EndIf}
    StrCpy $Autostart 0
    ClearErrors
    ${GetOptions} $R2 "/AUTOINICIAR" $0
    ${IfNot} ${Errors}
        StrCpy $Autostart 1
    ${EndIf}

    StrCpy $R1 ""
    ${If} $HasCnpj == 1
        StrCpy $R0 '/check "$Cnpj" "$Apagar" "$Adobe" "$Sumatra"'
        Call RunSettings
        ${If} $0 == 0
            StrCpy $R1 ""
        ${EndIf}
    ${ElseIf} $R3 != ""
        StrCpy $R1 "A opção $R3 só vale junto com /CNPJ=."
    ${EndIf}
    ${If} $R1 != ""
        ${If} ${Silent}
            Call WriteStandardError
        ${EndIf}
        MessageBox MB_OK|MB_ICONSTOP "$R1$\r$\n$\r$\nNada foi instalado." /SD IDOK
        SetErrorLevel 3
        Quit
    ${EndIf}
FunctionEnd

; Leaving the folder page: a folder the installer would refuse is said at once, and another can
; be chosen. Nothing is made yet. (Silent installs have no pages: the section decides.)
Function CheckFolder
    StrCpy $R0 "/check"
    Call RunFolderLock
    ${If} $R1 != ""
        MessageBox MB_OK|MB_ICONSTOP "$R1"
        Abort
    ${EndIf}
FunctionEnd

; "Iniciar o Servidor de impressão remota" on the last page: the agent works in its own folder.
Function StartAgent
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\${PROGRAM}"'
FunctionEnd

; Removes what the installer put there. What the user made stays: App.ini, SumatraPDF.exe, what
; is in PDF and LOG, and so the folder itself unless it is empty.
Section "Uninstall"
    ; A running agent holds its program open: say so instead of leaving half of it.
    ClearErrors
    Delete "$INSTDIR\${PROGRAM}"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "Feche o ${PRODUCT} (menu do ícone: Fechar API) e desinstale de novo." /SD IDOK
        Abort
    ${EndIf}
    Delete "$INSTDIR\${UNINSTALLER}"
    Delete "${SHORTCUT}"
    ; It would start a program that is no longer there at each log-in.
    Delete "${AUTOSTART}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; Without /r: each goes only when nothing is left in it.
    RMDir "$INSTDIR\PDF"
    RMDir "$INSTDIR\LOG"
    RMDir "$INSTDIR"
SectionEnd
