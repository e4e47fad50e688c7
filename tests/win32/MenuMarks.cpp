#include "MenuMarks.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace e2e {

namespace {

// The menu window's pixels, copied from the screen, 32 bits each, top row first.
struct Pixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Data;
    bool Dark(int x, int y) const {
        const std::uint32_t p = Data[static_cast<std::size_t>(y) * Width + x];
        const int lum = ((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF);
        return lum < 100 * 10;  // text and marks are black; separators and shades are grey
    }
};

std::optional<Pixels> Capture(HWND window) {
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return std::nullopt;
    Pixels pixels{rect.right - rect.left, rect.bottom - rect.top, {}};
    if (pixels.Width <= 0 || pixels.Height <= 0) return std::nullopt;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, pixels.Width, pixels.Height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, pixels.Width, pixels.Height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixels.Width;
    info.bmiHeader.biHeight = -pixels.Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    pixels.Data.resize(static_cast<std::size_t>(pixels.Width) * pixels.Height);
    const int rows =
        GetDIBits(memory, bitmap, 0, pixels.Height, pixels.Data.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (rows != pixels.Height) return std::nullopt;
    return pixels;
}

struct Band {
    int Top, Bottom;  // rows holding dark pixels, inclusive
    int Left;         // the leftmost dark pixel in them
};

}  // namespace

std::optional<std::vector<bool>> OpenMenuMarks() {
    HWND menu = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr))
        if (IsWindowVisible(w)) menu = w;
    if (!menu) return std::nullopt;
    const auto pixels = Capture(menu);
    if (!pixels) return std::nullopt;

    // The frame's few pixels at each edge are left out.
    constexpr int kFrame = 3;
    std::vector<Band> bands;
    for (int y = kFrame; y < pixels->Height - kFrame; ++y) {
        int left = -1;
        for (int x = kFrame; x < pixels->Width - kFrame && left < 0; ++x)
            if (pixels->Dark(x, y)) left = x;
        if (left < 0) continue;
        // Rows a pixel or two apart belong to one line (the dots of an umlaut).
        if (!bands.empty() && y - bands.back().Bottom <= 2) {
            bands.back().Bottom = y;
            bands.back().Left = std::min(bands.back().Left, left);
        } else {
            bands.push_back({y, y, left});
        }
    }
    if (bands.empty()) return std::nullopt;
    // Every line's text starts at one column; a mark stands left of it.
    int textLeft = 0;
    for (const Band& band : bands) textLeft = std::max(textLeft, band.Left);
    std::vector<bool> marks;
    for (const Band& band : bands) marks.push_back(band.Left < textLeft - 2);
    return marks;
}

}  // namespace e2e
