// SPDX-License-Identifier: MIT
// Reads another program's window the way an accessibility tool would: through the window
// and its controls themselves. Run under the same Wine as the program.
//
// Usage: wininspect TITLE
// Prints, tab-separated, the windows titled TITLE that are shown:
//   window  COUNT  CLIENT_WIDTH  CLIENT_HEIGHT  minimizebox|-  maximizebox|-  sizable|-
// for the first of them, and then one line for each of its controls:
//   control  CLASS  NAME  X  Y  WIDTH  HEIGHT  focus|-  TEXT
// where NAME is the name the program gave the control ("-" for none).
// Exits 1 when no such window is shown.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

std::wstring Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

struct Search {
    std::wstring title;
    std::vector<HWND> found;
};

// The program hangs each control's name on it as a global atom in this property.
std::string Name(HWND window) {
    const auto atom =
        static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(window, L"Tempolino.Name")));
    wchar_t name[256] = {};
    const UINT length = atom ? GlobalGetAtomNameW(atom, name, 256) : 0;
    return length ? Utf8(std::wstring(name, length)) : "-";
}

BOOL CALLBACK Match(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (IsWindowVisible(window) && Text(window) == search->title) search->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK Control(HWND control, LPARAM data) {
    const HWND window = reinterpret_cast<HWND>(data);
    if (GetParent(control) != window) return TRUE;
    wchar_t type[64] = {};
    GetClassNameW(control, type, 64);
    RECT box;
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread);
    std::printf("control\t%s\t%s\t%ld\t%ld\t%ld\t%ld\t%s\t%s\n", Utf8(type).c_str(),
                Name(control).c_str(), box.left, box.top, box.right - box.left,
                box.bottom - box.top, thread.hwndFocus == control ? "focus" : "-",
                Utf8(Text(control)).c_str());
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wininspect TITLE\n");
        return 2;
    }
    Search search;
    const std::string title = argv[1];
    search.title.resize(title.size());
    search.title.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, title.data(), static_cast<int>(title.size()),
                            search.title.data(), static_cast<int>(search.title.size()))));
    EnumWindows(&Match, reinterpret_cast<LPARAM>(&search));
    if (search.found.empty()) return 1;
    const HWND window = search.found.front();
    RECT client;
    GetClientRect(window, &client);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    std::printf("window\t%zu\t%ld\t%ld\t%s\t%s\t%s\n", search.found.size(), client.right,
                client.bottom, style & WS_MINIMIZEBOX ? "minimizebox" : "-",
                style & WS_MAXIMIZEBOX ? "maximizebox" : "-",
                style & WS_THICKFRAME ? "sizable" : "-");
    EnumChildWindows(window, &Control, reinterpret_cast<LPARAM>(window));
    return 0;
}
