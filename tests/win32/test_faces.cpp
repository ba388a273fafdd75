// SPDX-License-Identifier: MIT
// The clock faces of the Windows program: every count is whole on its face, in the font
// the face measures it with. faces_under_wine.sh runs this at 96, 120 and 144 DPI.
// With TEMPOLINO_TEST_SHOTS set, each face is saved there as a BMP to be looked at.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "open_clock.h"

namespace {

// Sets counts of growing length on the left clock face and checks that each fits its width, in the
// usual font if that has room and otherwise in one only as small as needed. FindLeftFace fills a
// Face with the control and its width once, before the loop. For each count the caption is set,
// messages are pumped, and only then is the control's font read and the text measured in it by
// WidthIn. Save runs last, so a picture shows the state just checked.
struct Face {
    HWND control = nullptr;
    LONG room = 0;  // the client width
};

BOOL CALLBACK FindLeftFace(HWND control, LPARAM data) {
    auto* face = reinterpret_cast<Face*>(data);
    wchar_t type[16] = {};
    GetClassNameW(control, type, 16);
    RECT box;
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&box), 2);
    // The left face is known by its class and its place in the parent's corner, since a control
    // handle carries no form name. FALSE ends the search at the first match.
    if (std::wstring(type) == L"Static" && box.left == 0 && box.top == 0) {
        face->control = control;
        RECT client;
        GetClientRect(control, &client);
        face->room = client.right;
        return FALSE;
    }
    return TRUE;
}

// The other face: the Static control level with the left face, right of it.
BOOL CALLBACK FindRightFace(HWND control, LPARAM data) {
    auto* face = reinterpret_cast<Face*>(data);
    wchar_t type[16] = {};
    GetClassNameW(control, type, 16);
    RECT box;
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&box), 2);
    if (std::wstring(type) == L"Static" && box.left > 0 && box.top == 0) {
        face->control = control;
        return FALSE;
    }
    return TRUE;
}

// The control's client area as it is on the screen, in the DIB layout `format` asks for
// (its width, height and bit count filled in here from the control).
std::vector<char> ScreenBits(HWND control, BITMAPINFOHEADER& format, bool topRowFirst) {
    RECT client;
    GetClientRect(control, &client);
    const int width = client.right, height = client.bottom;
    HDC screen = GetDC(control);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    format.biSize = sizeof format;
    format.biWidth = width;
    format.biHeight = topRowFirst ? -height : height;
    format.biPlanes = 1;
    const int stride = (width * format.biBitCount / 8 + 3) & ~3;
    std::vector<char> bits(static_cast<std::size_t>(stride) * height);
    GetDIBits(memory, bitmap, 0, height, bits.data(), reinterpret_cast<BITMAPINFO*>(&format),
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(control, screen);
    return bits;
}

// The lowest row of the control with ink on it (a dark pixel); -1 where there is none.
int LowestInk(HWND control) {
    BITMAPINFOHEADER format{};
    format.biBitCount = 32;
    const std::vector<char> bits = ScreenBits(control, format, true);
    const int width = format.biWidth, height = -format.biHeight;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bits.data()) +
                            (static_cast<std::size_t>(y) * width + x) * 4;
            if ((p[0] + p[1] + p[2]) / 3 < 100) return y;
        }
    }
    return -1;
}

LONG WidthIn(HWND control, HFONT font, const std::wstring& text) {
    HDC dc = GetDC(control);
    // Text is measured in the font selected into the device context, whatever the control uses;
    // the old one goes back before the context is released.
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// The face as it is on the screen, as a 24-bit BMP.
void Save(HWND control, const std::string& path) {
    BITMAPINFOHEADER info{};
    info.biBitCount = 24;
    const std::vector<char> bits = ScreenBits(control, info, false);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(bits.size());
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info, sizeof info, 1, out);
        std::fwrite(bits.data(), 1, bits.size(), out);
        std::fclose(out);
    }
}

}  // namespace

TEST(Faces, EveryCountIsWholeOnItsFace) {
    testing_win32::OpenClock clock;
    tempolino::ClockForm& form = clock.form;
    Face face, other;
    EnumChildWindows(clock.window, &FindLeftFace, reinterpret_cast<LPARAM>(&face));
    EnumChildWindows(clock.window, &FindRightFace, reinterpret_cast<LPARAM>(&other));
    ASSERT_TRUE(face.control);
    ASSERT_TRUE(other.control);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const int ownPixels = static_cast<int>(std::lround(99.75 * dpi / 72.0));
    HFONT own = CreateFontW(-ownPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, L"Times New Roman");
    const char* shots = std::getenv("TEMPOLINO_TEST_SHOTS");
    for (const std::wstring count :
         {L"00:00", L"99:59", L"100:00", L"546:07", L"999:59", L"10000:00"}) {
        SCOPED_TRACE(std::string(count.begin(), count.end()) + " at " + std::to_string(dpi) +
                     " DPI");
        form.LeftTime1.SetCaption(std::string(count.begin(), count.end()));
        Pump();
        const auto font = reinterpret_cast<HFONT>(SendMessageW(face.control, WM_GETFONT, 0, 0));
        LOGFONTW shown{};
        GetObjectW(font, sizeof shown, &shown);
        const LONG width = WidthIn(face.control, font, count);
        EXPECT_LE(width, face.room);
        if (WidthIn(face.control, own, count) <= face.room) {
            EXPECT_EQ(-shown.lfHeight, ownPixels) << "a count that fits keeps the face's font";
        } else {
            EXPECT_LT(-shown.lfHeight, ownPixels);
            EXPECT_GT(width, face.room - 12) << "the font shrinks just enough";
        }
        // On one baseline with the other face, which shows 00:00 in its own font: the
        // digits' lowest ink (they have no descenders) on the same row, give or take the
        // pixel each size rounds its glyphs' outline to.
        EXPECT_NEAR(LowestInk(face.control), LowestInk(other.control), 2);
        if (shots) {
            std::string name(count.begin(), count.end());
            for (char& c : name) c = c == ':' ? '-' : c;
            Save(face.control,
                 std::string(shots) + "/wine-" + std::to_string(dpi) + "dpi-" + name + ".bmp");
        }
    }
    DeleteObject(own);
}
