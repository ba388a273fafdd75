// SPDX-License-Identifier: MIT
// The MSI's own check, run before it installs, upgrades or removes anything: while
// Tempolino runs, its program file cannot be replaced or removed, and Windows Installer
// would go ahead regardless (leaving the old file, or none registered).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

extern "C" __declspec(dllexport) UINT __stdcall RefuseWhileRunning(MSIHANDLE install) {
    // The mutex the program holds while it runs, in the session msiexec was started from.
    HANDLE running = OpenMutexW(SYNCHRONIZE, FALSE, L"Tempolino.Running");
    if (running == nullptr) return ERROR_SUCCESS;
    CloseHandle(running);
    MSIHANDLE record = MsiCreateRecord(0);
    MsiRecordSetStringW(record, 0, L"Tempolino is running. Close it, then try again.");
    MsiProcessMessage(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONWARNING),
                      record);
    MsiCloseHandle(record);
    return ERROR_INSTALL_FAILURE;
}
