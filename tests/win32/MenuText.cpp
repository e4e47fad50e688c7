/*
 * Finds a caption in an open menu by drawing it with the system's menu font and searching the
 * menu's screen pixels for the same pattern of ink. FindMenuLine captures the window, draws the
 * caption in its possible forms and lets Locate compare each one; the match gives a point on the
 * screen and tells whether a mark stands to its left. Screen and drawing both pass through Read,
 * so ink means the same in both. The menu must be visible and uncovered while it is captured,
 * because the pixels come from the screen.
 */
#include "MenuText.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <map>

namespace e2e {

namespace {

// Pixels, 32 bits each, top row first; "ink" is what differs from the background.
struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Data;
    std::uint32_t Background = 0;
    bool Ink(int x, int y) const {
        // The top byte of a 32-bit pixel carries no colour and is masked off, here as in the
        // background count.
        return (Data[static_cast<std::size_t>(y) * Width + x] & 0xFFFFFF) != Background;
    }
};

std::optional<Image> Read(HDC source, int left, int top, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    Image image{width, height, {}, 0};
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for the top row first, which the index in Ink relies on.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    image.Data.resize(static_cast<std::size_t>(width) * height);
    const int rows = GetDIBits(memory, bitmap, 0, height, image.Data.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    if (rows != height) return std::nullopt;
    // The commonest colour is the background.
    std::map<std::uint32_t, int> counts;
    for (const std::uint32_t p : image.Data) ++counts[p & 0xFFFFFF];
    image.Background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    return image;
}

std::optional<Image> Capture(HWND window) {
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return std::nullopt;
    HDC screen = GetDC(nullptr);
    auto image = Read(screen, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    ReleaseDC(nullptr, screen);
    return image;
}

struct Box {
    int Left, Top, Right, Bottom;  // inclusive
};

// The text drawn as a menu draws an item's text, cut to its ink; a greyed
// line as Wine draws it, with a light copy one pixel down and right.
struct Drawn {
    Image Pixels;
    Box Ink;
};

// Measures the text, draws it on a bitmap of the menu's colour and reads that back. Nothing comes
// back when the drawing holds no ink, as with an empty text.
std::optional<Drawn> Draw(const std::wstring& text, bool greyed) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT size{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &size, DT_SINGLELINE | DT_CALCRECT);
    // The spare 8 pixels hold the offset of 2 and the shadow's offset of 3, with some left for
    // glyphs that reach past the measured size.
    const int width = size.right + 8;
    const int height = size.bottom + 8;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_MENU));
    FillRect(dc, &all, background);
    DeleteObject(background);
    SetBkMode(dc, TRANSPARENT);
    RECT at{2, 2, width, height};
    if (greyed) {
        // The light copy goes first so that the grey text covers it where they overlap.
        RECT shadow{3, 3, width, height};
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextW(dc, text.c_str(), -1, &shadow, DT_SINGLELINE);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
        SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    }
    DrawTextW(dc, text.c_str(), -1, &at, DT_SINGLELINE);
    // A bitmap can be selected into only one device context at a time, so it leaves this one
    // before Read's source takes it.
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    HDC source = CreateCompatibleDC(screen);
    HGDIOBJ held = SelectObject(source, bitmap);
    auto pixels = Read(source, 0, 0, width, height);
    SelectObject(source, held);
    DeleteDC(source);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    if (!pixels) return std::nullopt;
    // Starts inside out, so the first ink pixel sets all four sides and a Right still at -1 means
    // none was found.
    Box ink{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels->Ink(x, y))
                ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x),
                       std::max(ink.Bottom, y)};
    if (ink.Right < 0) return std::nullopt;
    return Drawn{std::move(*pixels), ink};
}

constexpr int kFrame = 3;
// Blank columns that part a line's text from a mark before it or more text after it.
constexpr int kGap = 4;
// Wider than the space between words, so that a caption which only begins a longer line is not
// taken for the whole line.
constexpr int kTrailingGap = 12;

// The bounds are inclusive and clamped to the image, so callers may pass a box that reaches over
// the edge; an empty range counts as no ink.
bool InkIn(const Image& image, int left, int top, int right, int bottom) {
    for (int y = std::max(top, 0); y <= std::min(bottom, image.Height - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, image.Width - 1); ++x)
            if (image.Ink(x, y)) return true;
    return false;
}

// Where the drawn text stands in the menu, ink for ink.
std::optional<Box> Locate(const Image& menu, const Drawn& drawn) {
    // Slides the ink box over the menu inside its frame, top to bottom and left to right, and
    // takes the first place where ink and background agree at each pixel. Colours are not
    // compared, only whether a pixel is ink.
    const int w = drawn.Ink.Right - drawn.Ink.Left + 1;
    const int h = drawn.Ink.Bottom - drawn.Ink.Top + 1;
    for (int top = kFrame; top + h <= menu.Height - kFrame; ++top) {
        for (int left = kFrame; left + w <= menu.Width - kFrame; ++left) {
            bool same = true;
            for (int y = 0; y < h && same; ++y)
                for (int x = 0; x < w && same; ++x)
                    same = menu.Ink(left + x, top + y) ==
                           drawn.Pixels.Ink(drawn.Ink.Left + x, drawn.Ink.Top + y);
            if (!same) continue;
            const Box box{left, top, left + w - 1, top + h - 1};
            // With a box ending at column 80 in a menu 100 wide, columns 81 to 92 must be blank;
            // nearer the edge the range stops before the frame.
            const int after = std::min(box.Right + kTrailingGap, menu.Width - kFrame - 1);
            if (InkIn(menu, box.Left - kGap, box.Top, box.Left - 1, box.Bottom) ||
                InkIn(menu, box.Right + 1, box.Top, after, box.Bottom))
                continue;
            return box;
        }
    }
    return std::nullopt;
}

// The caption as drawn with each possible access key, and without one.
std::vector<std::wstring> WithEachAccessKey(const std::wstring& caption) {
    // The underline of an access key is ink too, so a drawing without it would not match. "Ton"
    // gives "Ton", "&Ton", "T&on" and "To&n".
    std::vector<std::wstring> variants{caption};
    for (std::size_t i = 0; i < caption.size(); ++i)
        if (std::iswalpha(caption[i]))
            variants.push_back(caption.substr(0, i) + L"&" + caption.substr(i));
    return variants;
}

}  // namespace

std::vector<HWND> OpenMenuWindows() {
    std::vector<HWND> menus;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr))
        if (IsWindowVisible(w)) menus.push_back(w);
    return menus;
}

std::optional<MenuLine> FindMenuLine(HWND menu, const std::wstring& caption) {
    const auto pixels = Capture(menu);
    if (!pixels) return std::nullopt;
    RECT rect{};
    GetWindowRect(menu, &rect);
    std::wstring escaped;
    // DrawTextW takes a single & as the access key's prefix, so one that belongs to the caption is
    // doubled before the variants are built.
    for (const wchar_t c : caption) escaped += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
    for (const bool greyed : {false, true}) {
        for (const std::wstring& variant : WithEachAccessKey(escaped)) {
            const auto drawn = Draw(variant, greyed);
            if (!drawn) continue;
            // The box counts from the window's corner, so rect is added: a window at 200 and a box
            // from 20 to 79 give x = 249. Locate has already found the kGap columns before the
            // text blank, so the search for a mark ends left of them.
            if (const auto box = Locate(*pixels, *drawn))
                return MenuLine{
                    {rect.left + (box->Left + box->Right) / 2,
                     rect.top + (box->Top + box->Bottom) / 2},
                    InkIn(*pixels, kFrame, box->Top, box->Left - kGap - 1, box->Bottom)};
        }
    }
    return std::nullopt;
}

int MenuTextLines(HWND menu) {
    const auto pixels = Capture(menu);
    if (!pixels) return 0;
    int lines = 0;
    int run = 0;
    // A separator is a rule a pixel or two high; a line of text is taller.
    for (int y = kFrame; y < pixels->Height - kFrame; ++y) {
        if (InkIn(*pixels, kFrame, y, pixels->Width - kFrame - 1, y)) {
            ++run;
            continue;
        }
        // A run of inked rows ends at a blank one: 3 rows count as a separator, 4 as text.
        if (run > 3) ++lines;
        run = 0;
    }
    // A run that reaches the frame has no blank row after it and is counted here.
    return lines + (run > 3 ? 1 : 0);
}

}  // namespace e2e
