// BMP files for the tests: built by hand, or made by ImageMagick.
#pragma once
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

inline void put16(Bytes& b, size_t at, unsigned v)
{
    b[at] = (unsigned char)v;
    b[at + 1] = (unsigned char)(v >> 8);
}

inline void put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (unsigned char)(v >> (8 * i));
}

// A BMP file: headers of `header` bytes (the four masks at 40 when it is at
// least 56), the colour table (4 bytes an entry) and the pixel data.
struct BmpFile {
    int header = 40;
    int width = 1, height = 1, bits = 24, compression = 0;
    std::vector<uint32_t> palette; // 0x00RRGGBB
    uint32_t masks[4] = {0, 0, 0, 0};
    Bytes data;

    Bytes bytes() const
    {
        Bytes b(size_t(14 + header) + 4 * palette.size(), 0);
        b[0] = 'B';
        b[1] = 'M';
        const size_t offset = b.size();
        put32(b, 2, uint32_t(offset + data.size()));
        put32(b, 10, uint32_t(offset));
        put32(b, 14, uint32_t(header));
        put32(b, 18, uint32_t(width));
        put32(b, 22, uint32_t(height));
        put16(b, 26, 1);
        put16(b, 28, unsigned(bits));
        put32(b, 30, uint32_t(compression));
        put32(b, 34, uint32_t(data.size()));
        if (header >= 56)
            for (int i = 0; i < 4; ++i)
                put32(b, 54 + 4 * i, masks[i]);
        for (size_t i = 0; i < palette.size(); ++i) {
            size_t at = size_t(14 + header) + 4 * i;
            b[at] = (unsigned char)palette[i];
            b[at + 1] = (unsigned char)(palette[i] >> 8);
            b[at + 2] = (unsigned char)(palette[i] >> 16);
        }
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
};

inline void write_bytes(const std::string& path, const Bytes& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                std::streamsize(b.size()));
}

inline Bytes read_bytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline bool have_imagemagick()
{
    return std::system("convert -version > /dev/null 2>&1") == 0;
}

// Runs ImageMagick's convert with the arguments; true when it succeeded.
inline bool magick(const std::string& args)
{
    std::string cmd = "convert " + args + " > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The pixels ImageMagick reads from a file: red, green, blue, top row first.
inline Bytes magick_pixels(const TempDir& dir, const std::string& file)
{
    std::string out = dir / "reference.rgb";
    if (!magick("'" + file + "' -depth 8 'rgb:" + out + "'"))
        return {};
    return read_bytes(out);
}

// A test with a folder of its own for the files it makes.
class FilesTest : public ::testing::Test {
protected:
    TempDir dir{"raster"};

    std::string save(const std::string& name, const Bytes& b)
    {
        std::string path = dir / name;
        write_bytes(path, b);
        return path;
    }
};
