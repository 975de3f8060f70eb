// make_flags FOLDER: draws the flag pictures of the shipped languages into FOLDER, as 48 by 48
// pixel Windows bitmaps (24 bits a pixel). The flag fills a 44 by 30 field in the middle; the
// margin has the colour of the bottom left pixel, which the options dialog draws transparent.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Colour {
    std::uint8_t r, g, b;
};

constexpr int Size = 48;
constexpr int Field_Left = 2, Field_Top = 9, Field_Width = 44, Field_Height = 30;
constexpr Colour Margin{0xFF, 0x00, 0xFF};
constexpr Colour Outline{0x80, 0x80, 0x80};

// The colour of the flag at (x, y) inside its field, the origin at the field's top left.
using Flag = std::function<Colour(int x, int y)>;

Colour Pixel(const Flag& flag, int x, int y)
{
    const int fx = x - Field_Left, fy = y - Field_Top;
    if (fx < -1 || fy < -1 || fx > Field_Width || fy > Field_Height)
        return Margin;
    if (fx == -1 || fy == -1 || fx == Field_Width || fy == Field_Height)
        return Outline;
    return flag(fx, fy);
}

void Put_Le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

bool Write_Bmp(const std::string& path, const Flag& flag)
{
    constexpr std::uint32_t Row_Bytes = Size * 3;  // already a multiple of four
    constexpr std::uint32_t Pixel_Bytes = Row_Bytes * Size;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put_Le(out, 54 + Pixel_Bytes, 4);
    Put_Le(out, 0, 4);
    Put_Le(out, 54, 4);
    Put_Le(out, 40, 4);  // BITMAPINFOHEADER
    Put_Le(out, Size, 4);
    Put_Le(out, Size, 4);  // positive height: rows from the bottom up
    Put_Le(out, 1, 2);
    Put_Le(out, 24, 2);
    Put_Le(out, 0, 4);
    Put_Le(out, Pixel_Bytes, 4);
    Put_Le(out, 2835, 4);
    Put_Le(out, 2835, 4);
    Put_Le(out, 0, 4);
    Put_Le(out, 0, 4);
    for (int y = Size - 1; y >= 0; --y) {
        for (int x = 0; x < Size; ++x) {
            const Colour c = Pixel(flag, x, y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(file);
}

Flag Vertical_Tricolour(Colour left, Colour middle, Colour right)
{
    return [=](int x, int) { return std::array{left, middle, right}[x * 3 / Field_Width]; };
}

Flag Horizontal_Tricolour(Colour top, Colour middle, Colour bottom)
{
    return [=](int, int y) { return std::array{top, middle, bottom}[y * 3 / Field_Height]; };
}

// A red cross on white, as the flag of England.
Colour Cross(int x, int y)
{
    const bool onCross = (x >= Field_Width / 2 - 3 && x < Field_Width / 2 + 3) || (y >= Field_Height / 2 - 3 && y < Field_Height / 2 + 3);
    return onCross ? Colour{0xCE, 0x11, 0x24} : Colour{0xFF, 0xFF, 0xFF};
}

// The picture for a language without a flag of its own: a plain light flag with a grey band.
Colour Plain(int, int y)
{
    return y >= Field_Height / 2 - 2 && y < Field_Height / 2 + 2 ? Colour{0xC0, 0xC0, 0xC0} : Colour{0xF0, 0xF0, 0xF0};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_flags FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::array<std::pair<const char*, Flag>, 4> flags = {{
        {"Italiano.bmp", Vertical_Tricolour({0x00, 0x92, 0x46}, {0xFF, 0xFF, 0xFF}, {0xCE, 0x2B, 0x37})},
        {"Deutsch.bmp", Horizontal_Tricolour({0x00, 0x00, 0x00}, {0xDD, 0x00, 0x00}, {0xFF, 0xCE, 0x00})},
        {"English.bmp", Cross},
        {"DefaultFlag.bmp", Plain},
    }};
    for (const auto& [name, flag] : flags) {
        if (!Write_Bmp(folder + "/" + name, flag)) {
            std::fprintf(stderr, "make_flags: cannot write %s/%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
