// The synthetic gradient the picture tests write: a raw image (RGB, rows
// from the bottom) in a temporary stream. check_pictures.py computes the
// same pixels. Each channel is smooth (JPEG keeps it within a few levels)
// and red and green alone tell every column and row apart.
#pragma once

#include <cstdio>
#include <vector>

inline unsigned char gradient_value(int x, int y, int c, int width, int height)
{
    switch (c) {
    case 0: return static_cast<unsigned char>(width > 1 ? x * 255 / (width - 1) : 0);
    case 1: return static_cast<unsigned char>(height > 1 ? y * 255 / (height - 1) : 0);
    default: return static_cast<unsigned char>((x + 2 * y) * 255 / (width + 2 * height - 3));
    }
}

inline std::vector<unsigned char> gradient_pixels(int width, int height)
{
    std::vector<unsigned char> px(size_t(3) * width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                px[size_t(3) * (size_t(y) * width + x) + c] = gradient_value(x, y, c, width, height);
    return px;
}

// A temporary stream holding the gradient as a raw image, rewound.
inline FILE *gradient_raw_file(int width, int height)
{
    FILE *f = std::tmpfile();
    if (!f) return nullptr;
    const std::vector<unsigned char> px = gradient_pixels(width, height);
    std::fwrite(px.data(), 1, px.size(), f);
    std::rewind(f);
    return f;
}
