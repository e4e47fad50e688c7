; Kippwerk's installer for Windows. makensis gets VERSION (1.2.3), VERSION4
; (1.2.3.0), BUILD (the repository's build folder), RESOURCES (the icon's
; folder) and OUTFILE from the command line: scripts/package.sh passes them.
;
; Started without administrator rights it installs for the current user into
; %LOCALAPPDATA%\Programs\Kippwerk; started elevated, for all users into
; Program Files. /CurrentUser or /AllUsers chooses explicitly; /S is silent.

Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"
!include "WinMessages.nsh"

!define APP "Kippwerk"
!define PUBLISHER "Kippwerk-Entwickler"
!define UNINSTALLER "Deinstallieren.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; As the program creates its hidden main window.
!define MAIN_WINDOW_CLASS "KippwerkMainWindow"

Name "${APP}"
OutFile "${OUTFILE}"
BrandingText "${APP} ${VERSION}"
ShowInstDetails hide
ShowUninstDetails hide

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1031 "ProductName" "${APP}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "${APP} ${VERSION} Installation"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${RESOURCES}/Kippwerk.ico"
!define MUI_UNICON "${RESOURCES}/Kippwerk.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Kippwerk jetzt starten"
!define MUI_FINISHPAGE_RUN_FUNCTION StartKippwerk

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

LangString NeedAdmin 1031 "Die Installation für alle Benutzer braucht Administratorrechte. Bitte starten Sie das Programm als Administrator."
LangString UnNeedAdmin 1031 "Kippwerk ist für alle Benutzer installiert. Die Deinstallation braucht Administratorrechte."
LangString NotEnded 1031 "Kippwerk läuft noch und ließ sich nicht beenden. Bitte beenden Sie es über sein Menü und versuchen Sie es erneut."

Var AllUsers  ; 1: for all users (Program Files, HKLM); 0: for the current user

!macro ELEVATED result
  UserInfo::GetAccountType
  Pop ${result}
  ${If} ${result} == "Admin"
    StrCpy ${result} 1
  ${Else}
    StrCpy ${result} 0
  ${EndIf}
!macroend

; Starts the installed Kippwerk with the user's own rights. An installer that
; runs elevated through UAC hands the start to the desktop's shell, which runs
; unelevated: an elevated Kippwerk could write its settings file beside the
; program in Program Files, where it would later hide the user's own settings
; and refuse every save. Without UAC's split (UAC off, the built-in
; administrator) the installer's rights are the user's own.
Function StartKippwerk
  Push $0  ; the token, then its elevation type
  Push $1
  StrCpy $1 0
  ; TOKEN_QUERY; TokenElevationType (18): 2 is "elevated through UAC".
  System::Call "advapi32::OpenProcessToken(p -1, i 0x0008, *p .r0) i.r1"
  ${If} $1 <> 0
    System::Call "advapi32::GetTokenInformation(p r0, i 18, *i .r1, i 4, *i) i"
    System::Call "kernel32::CloseHandle(p r0)"
  ${EndIf}
  ${If} $1 = 2
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\Kippwerk.exe"'
  ${Else}
    Exec '"$INSTDIR\Kippwerk.exe"'
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

Var EndedKippwerk  ; 1 once a running Kippwerk of this installation was ended

; The main window of a Kippwerk that runs from this installation's folder, or
; 0: a copy elsewhere (a portable one) is the user's and is left alone. Its
; process id in $R1.
!macro INSTALLED_KIPPWERK_WINDOW un
Function ${un}InstalledKippwerkWindow
  Push $R0  ; a window of the class and title
  Push $R2  ; the process handle
  Push $R3  ; the program's path
  StrCpy $R0 0
  ${Do}
    FindWindow $R0 "${MAIN_WINDOW_CLASS}" "${APP}" 0 $R0
    ${If} $R0 = 0
      ${Break}
    ${EndIf}
    StrCpy $R1 0
    System::Call "user32::GetWindowThreadProcessId(p R0, *i .R1)"
    ; PROCESS_QUERY_LIMITED_INFORMATION: enough also for an elevated process.
    System::Call "kernel32::OpenProcess(i 0x1000, i 0, i R1) p.R2"
    ${If} $R2 <> 0
      StrCpy $R3 ""
      System::Call "kernel32::QueryFullProcessImageNameW(p R2, i 0, w.R3, *i ${NSIS_MAX_STRLEN})"
      System::Call "kernel32::CloseHandle(p R2)"
      ; Compared in any letter case, as Windows names files.
      ${If} $R3 == "$INSTDIR\Kippwerk.exe"
        ${Break}
      ${EndIf}
    ${EndIf}
  ${Loop}
  Pop $R3
  Pop $R2
  Exch $R0
FunctionEnd
!macroend
!insertmacro INSTALLED_KIPPWERK_WINDOW ""
!insertmacro INSTALLED_KIPPWERK_WINDOW "un."

; Ends this installation's running Kippwerk as the end of a session does:
; WM_CLOSE to its main window, so that it saves its settings; then waits up to
; 20 s for it to go. One that does not go stops the (un)installation with a
; message, or, silent, with exit code 3.
!macro END_KIPPWERK un
Function ${un}EndKippwerk
  Push $0  ; the window
  Push $1  ; tries
  Push $2  ; its process id, then the process
  Push $3  ; the time of the first try
  Push $R1
  StrCpy $1 0
  System::Call "kernel32::GetTickCount() i.r3"
  ${Do}
    Call ${un}InstalledKippwerkWindow
    Pop $0
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    StrCpy $2 $R1
    ${If} $1 = 0
      DetailPrint "Kippwerk wird beendet ..."
      StrCpy $EndedKippwerk 1
    ${EndIf}
    System::Call "kernel32::GetTickCount() i.R1"
    IntOp $R1 $R1 - $3
    ${If} $R1 >= 20000
      DetailPrint "$(NotEnded)"
      MessageBox MB_OK|MB_ICONSTOP "$(NotEnded)" /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
    ; Again every few seconds, in case the first one arrived during start-up.
    IntOp $R1 $1 % 30
    ${If} $R1 = 0
      SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
  ; The window goes before the process: its file is free only once the process has ended.
  ${If} $EndedKippwerk = 1
    ; SYNCHRONIZE
    System::Call "kernel32::OpenProcess(i 0x00100000, i 0, i r2) p.r2"
    ${If} $2 <> 0
      System::Call "kernel32::WaitForSingleObject(p r2, i 10000)"
      System::Call "kernel32::CloseHandle(p r2)"
    ${EndIf}
  ${EndIf}
  Pop $R1
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro END_KIPPWERK ""
!insertmacro END_KIPPWERK "un."

; The Run value "Kippwerk" of one hive goes when it starts this installation's
; program; one that starts another copy is the user's and stays.
!macro REMOVE_RUN_VALUE hive
  ReadRegStr $0 ${hive} "${RUN_KEY}" "${APP}"
  ${If} $0 == '"$INSTDIR\Kippwerk.exe"'
    DeleteRegValue ${hive} "${RUN_KEY}" "${APP}"
  ${EndIf}
!macroend

; The entry in the system's list of installed programs.
!macro WRITE_UNINSTALL_ENTRY hive
  WriteRegStr ${hive} "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr ${hive} "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr ${hive} "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr ${hive} "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\Kippwerk.exe",0'
  WriteRegStr ${hive} "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr ${hive} "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr ${hive} "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD ${hive} "${UNINSTALL_KEY}" "EstimatedSize" $1
  WriteRegDWORD ${hive} "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD ${hive} "${UNINSTALL_KEY}" "NoRepair" 1
!macroend

Function .onInit
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  !insertmacro ELEVATED $AllUsers
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CurrentUser" $1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 0
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/AllUsers" $1
  ${IfNot} ${Errors}
    !insertmacro ELEVATED $1
    ${If} $1 = 0
      MessageBox MB_OK|MB_ICONSTOP "$(NeedAdmin)" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
  ${EndIf}

  ${If} $AllUsers = 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ; /D= on the command line comes first.
  ${If} $INSTDIR == ""
    ${If} $AllUsers = 1
      ${If} ${RunningX64}
        StrCpy $INSTDIR "$PROGRAMFILES64\${APP}"
      ${Else}
        StrCpy $INSTDIR "$PROGRAMFILES\${APP}"
      ${EndIf}
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${APP}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Kippwerk"
  ; A running Kippwerk (an update) saves and ends before its file is replaced.
  Call EndKippwerk
  SetOutPath "$INSTDIR"
  ${If} ${RunningX64}
    File "/oname=Kippwerk.exe" "${BUILD}/windows-x64/Kippwerk.exe"
  ${Else}
    File "/oname=Kippwerk.exe" "${BUILD}/windows-x86/Kippwerk.exe"
  ${EndIf}
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\Kippwerk.exe" "" "$INSTDIR\Kippwerk.exe" 0

  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  ${If} $AllUsers = 1
    !insertmacro WRITE_UNINSTALL_ENTRY HKLM
  ${Else}
    !insertmacro WRITE_UNINSTALL_ENTRY HKCU
  ${EndIf}

  ; A silent update gives back the Kippwerk that it ended, now the new one;
  ; with pages, the finish page offers the start.
  ${If} ${Silent}
  ${AndIf} $EndedKippwerk = 1
    Call StartKippwerk
  ${EndIf}
SectionEnd

Function un.onInit
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ; Installed for all users when the entry for all users names this folder.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    !insertmacro ELEVATED $1
    ${If} $1 = 0
      MessageBox MB_OK|MB_ICONSTOP "$(UnNeedAdmin)" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
    SetShellVarContext all
  ${Else}
    StrCpy $AllUsers 0
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.EndKippwerk
  Delete "$INSTDIR\Kippwerk.exe"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; The settings file (Kippwerk.ini) is the user's and stays; the folder goes
  ; only when nothing else is left in it.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"
  !insertmacro REMOVE_RUN_VALUE HKCU
  !insertmacro ELEVATED $1
  ${If} $1 = 1
    !insertmacro REMOVE_RUN_VALUE HKLM
  ${EndIf}
  ${If} $AllUsers = 1
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
