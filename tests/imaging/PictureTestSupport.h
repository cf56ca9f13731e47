/*
 * Pixel and SetPixel choose the accessor by depth (16, 8, otherwise one bit), so the other helpers
 * work at any depth. PictureOf and both random builders fill a new CImage through SetPixel, and
 * SamePicture reads through Pixel. Temporary file names include the process id so that test
 * processes running side by side do not share files.
 */
#pragma once
// Helpers for the picture tests: pixel access by depth, picture comparison, files in a temporary
// folder, seeded random pictures.

#include "imaging/Image.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace picture_test {

inline int Pixel(const CImage& image, UINT x, UINT y)
{
    // Coordinates are narrowed to WORD, so values above 65535 wrap.
    const WORD wx = static_cast<WORD>(x), wy = static_cast<WORD>(y);
    switch (image.Depth()) {
    case 16: return image.Get16(wx, wy);
    case 8: return image.Get8(wx, wy);
    // Every depth other than 16 and 8 is read as one bit and gives 0 or 1.
    default: return image.GetBit(wx, wy) ? 1 : 0;
    }
}

inline void SetPixel(CImage& image, UINT x, UINT y, int value)
{
    const WORD wx = static_cast<WORD>(x), wy = static_cast<WORD>(y);
    switch (image.Depth()) {
    case 16: image.Set16(wx, wy, static_cast<WORD>(value)); break;
    case 8: image.Set8(wx, wy, static_cast<BYTE>(value)); break;
    // Any nonzero value sets the bit.
    default: image.SetBit(wx, wy, value != 0); break;
    }
}

// A picture of the given depth whose rows are given top to bottom.
inline CImage PictureOf(BYTE depth, const std::vector<std::vector<int>>& rows)
{
    // Width comes from the first row, and no rows give a 0×0 picture; pixels that a shorter row
    // does not reach keep their constructed value.
    CImage image(static_cast<UINT>(rows.empty() ? 0 : rows[0].size()), static_cast<UINT>(rows.size()), true, depth);
    for (UINT y = 0; y < rows.size(); ++y)
        for (UINT x = 0; x < rows[y].size(); ++x) SetPixel(image, x, y, rows[y][x]);
    return image;
}

// Same size, depth and pixels (the first difference is named).
inline ::testing::AssertionResult SamePicture(const CImage& a, const CImage& b)
{
    // Size and depth are compared first, so the pixel loop reads both pictures only inside bounds.
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Depth() != b.Depth())
        return ::testing::AssertionFailure() << "size or depth differs: " << a.Width() << "x" << a.Height() << "/"
                                             << int(a.Depth()) << " against " << b.Width() << "x" << b.Height() << "/"
                                             << int(b.Depth());
    for (UINT y = 0; y < a.Height(); ++y)
        for (UINT x = 0; x < a.Width(); ++x)
            if (Pixel(a, x, y) != Pixel(b, x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << Pixel(a, x, y)
                                                     << " against " << Pixel(b, x, y);
    return ::testing::AssertionSuccess();
}

inline std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "morvax_" + std::to_string(::getpid()) + "_" + name;
}

inline std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Gives an empty vector if the file cannot be opened.
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    // trunc replaces any earlier contents of the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Random pixels: each white with the given probability, else black (or, with greys, sometimes
// a value between).
inline CImage RandomPicture(std::mt19937& rng, UINT width, UINT height, BYTE depth, double whiteShare,
                            bool greys = false)
{
    CImage image(width, height, true, depth);
    std::bernoulli_distribution white(whiteShare), grey(0.1);
    // Grey levels lie strictly between black and white.
    std::uniform_int_distribution<int> level(1, image.White() - 1);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            SetPixel(image, x, y, greys && grey(rng) ? level(rng) : white(rng) ? image.White() : 0);
    return image;
}

inline CImage RandomGreyPicture(std::mt19937& rng, UINT width, UINT height, BYTE depth)
{
    CImage image(width, height, true, depth);
    // Both ends are inclusive, so black and white can appear too.
    std::uniform_int_distribution<int> level(0, image.White());
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) SetPixel(image, x, y, level(rng));
    return image;
}

}  // namespace picture_test
