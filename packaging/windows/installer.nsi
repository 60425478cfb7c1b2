; The agent's Windows installer, built by makensis (cmake --build --preset windows --target installer).
; It installs for the current user alone, without elevation: the agent, the PDF and LOG folders it
; works in (it never creates them), an uninstaller, a Start-menu entry and the "Add/Remove
; programs" entry. SumatraPDF.exe is not ours to ship: a deployment adds it to the install folder.
; The install folder is the installing user's alone (with SYSTEM and Administrators): a folder it
; cannot make so stops the install before anything is written.
; Silent use: installer.exe /S [/D=folder] (/D last, unquoted); Desinstalar.exe /S.
;
; Defines (makensis -D...):
;   VERSION          the agent's version, major.minor.patch (required)
;   AGENT_EXE        the built servidor-impressao.exe (required)
;   FOLDER_LOCK_EXE  the built lock-install-folder.exe, which makes the folder private (required)
;   OUTFILE    the installer to write (default: servidor-impressao-<version>-instalador.exe)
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
ManifestDPIAware true
ShowInstDetails show
ShowUninstDetails show

; The version information names no copyright holder.
!pragma warning disable 9100
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"

!include "MUI2.nsh"
!include "LogicLib.nsh"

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
    ; The output folder is also the working folder of the shortcut made below.
    SetOutPath "$INSTDIR"
    File "/oname=${PROGRAM}" "${AGENT_EXE}"
    CreateDirectory "$INSTDIR\PDF"
    CreateDirectory "$INSTDIR\LOG"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortCut "${SHORTCUT}" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0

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
