// SPDX-License-Identifier: MIT
// A program with windows has no console of its own: text goes where its standard handles
// lead (a pipe or a file), else to the console it was started from, else into a message box.
// So do the failures it cannot go on after.
#include "platform/command_line.h"

#include <string>

#include "platform/win32/win32.h"

namespace platform {
using win32::Wide;

std::span<const ToolkitOption> ToolkitOptions() { return {}; }

namespace {

bool WriteTo(HANDLE handle, std::string_view text) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    const std::wstring wide = Wide(text);
    DWORD written = 0;
    if (GetFileType(handle) == FILE_TYPE_CHAR &&
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
        return true;
    }
    // A pipe or a file: the text as it is, UTF-8.
    return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
}

}  // namespace

void ShowText(std::string_view text, Stream stream) {
    const DWORD which = stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    if (WriteTo(GetStdHandle(which), text)) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        // The shell has already shown its prompt again: start on a line of our own.
        const bool shown = WriteTo(console, "\n") && WriteTo(console, text);
        if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
        FreeConsole();
        if (shown) return;
    }
    MessageBoxW(nullptr, Wide(text).c_str(), L"Tempolino",
                MB_OK | (stream == Stream::Error ? MB_ICONERROR : MB_ICONINFORMATION));
}

namespace win32 {

void Fatal(std::string_view what) {
    const DWORD error = GetLastError();
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words = error == 0 ? L"the system gave no reason"
                         : length   ? std::wstring(text, length)
                                    : L"error " + std::to_wstring(error);
    if (text) LocalFree(text);
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                              words.back() == L' ' || words.back() == L'.')) {
        words.pop_back();
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, words.data(), static_cast<int>(words.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, words.data(), static_cast<int>(words.size()), utf8.data(), size,
                        nullptr, nullptr);
    ShowText("tempolino: " + std::string(what) + ": " + utf8 + "\n", Stream::Error);
    ExitProcess(1);
}

}  // namespace win32

}  // namespace platform
