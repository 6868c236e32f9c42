// nconvert -quiet -out bmp -o OUTPUT [-resize W H | -resize P% Q%]
//          [-brightness B] [-contrast C] [-binary floyd] [-truecolors] SOURCE
// nconvert -quiet -info PICTURE
//
// The picture converter the print lists and the picture view call: turns a
// BMP, PNG, JPEG, GIF or TIFF picture into an uncompressed 24-bit BMP,
// optionally resized to W x H pixels or to P and Q percent, then brightened
// and contrasted (-100 .. 100 each), or with -binary floyd dithered
// (Floyd-Steinberg) into a 1-bit BMP whose palette entry 0 is black. With
// -info it prints the lines "Name : <file name>", "Width : N" and
// "Height : N" of a picture, read from its header alone. Only these
// options are understood;
// anything else, or a picture that cannot be read, prints one line,
// writes nothing and ends with a non-zero exit code.
//
// Pictures come from print lists, so ImageMagick runs under a policy of
// its own: only the five coders above, and bounded memory and sizes.
#include <Magick++.h>
#include <magick/policy.h>

#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char* const POLICY = R"(<policymap>
  <policy domain="delegate" rights="none" pattern="*" />
  <policy domain="filter" rights="none" pattern="*" />
  <policy domain="path" rights="none" pattern="@*" />
  <policy domain="coder" rights="none" pattern="*" />
  <policy domain="coder" rights="read|write" pattern="{BMP,BMP2,BMP3,PNG,PNG8,PNG24,PNG32,JPEG,JPG,GIF,TIFF,TIF}" />
</policymap>)";

enum { EXIT_USAGE = 2, EXIT_READ = 3, EXIT_WRITE = 4 };

int fail(int code, const char* text, const std::string& what = std::string()) {
    plat_write_message(stderr, "nconvert: " + std::string(text) + (what.empty() ? "" : ": " + what) + "\n");
    return code;
}

// The coder a picture's first bytes name; empty for every other kind.
std::string coder_of(const std::string& path) {
    unsigned char b[8] = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::string();
    const size_t n = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    if (n >= 2 && b[0] == 'B' && b[1] == 'M') return "BMP";
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1A\n", 8) == 0) return "PNG";
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "JPEG";
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return "GIF";
    if (n >= 4 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0)) return "TIFF";
    return std::string();
}

// A size operand: a positive whole number, with "%" when `percent`.
bool size_operand(const char* s, bool* percent, unsigned* value) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(s, &end, 10);
    if (end == s || v == 0 || v > 100000) return false;
    *percent = *end == '%';
    if (*percent) ++end;
    if (*end) return false;
    *value = unsigned(v);
    return true;
}

} // namespace

// A whole number from -100 to 100.
bool percent_operand(const char* s, int* value) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s || *end || v < -100 || v > 100) return false;
    *value = int(v);
    return true;
}

const double QUANTUM_PER_BYTE = double((1ULL << MAGICKCORE_QUANTUM_DEPTH) - 1) / 255.0;

unsigned char clamp_byte(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<unsigned char>(v + 0.5); }

// Brightness moves every channel by B percent of the full range; contrast
// stretches (C > 0) or flattens (C < 0) it about the middle.
void adjust(std::vector<unsigned char>& rgb, int brightness, int contrast) {
    if (brightness == 0 && contrast == 0) return;
    const double f = contrast >= 0 ? 100.0 / (100.0 - std::min(contrast, 99)) : (100.0 + contrast) / 100.0;
    const double b = brightness * 255.0 / 100.0;
    for (unsigned char& c : rgb) c = clamp_byte((c - 127.5) * f + 127.5 + b);
}

void put_le(std::string& s, unsigned v, int n) {
    for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// Floyd-Steinberg on the grey values, written as an uncompressed 1-bit BMP:
// 14-byte file header, 40-byte info header, two palette entries (0 black,
// 1 white), rows bottom-up padded to four bytes.
bool write_binary(const std::string& path, const std::vector<unsigned char>& rgb, unsigned w, unsigned h) {
    std::vector<double> grey(size_t(w) * h);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = 0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2];
    const unsigned row = ((w + 7) / 8 + 3) / 4 * 4;
    std::vector<unsigned char> bits(size_t(row) * h, 0);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const double old = grey[i];
            const bool white = old >= 128;
            const double err = old - (white ? 255 : 0);
            if (white) bits[size_t(h - 1 - y) * row + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            if (x + 1 < w) grey[i + 1] += err * 7 / 16;
            if (y + 1 < h) {
                if (x > 0) grey[i + w - 1] += err * 3 / 16;
                grey[i + w] += err * 5 / 16;
                if (x + 1 < w) grey[i + w + 1] += err * 1 / 16;
            }
        }
    std::string s = "BM";
    put_le(s, unsigned(62 + bits.size()), 4);
    put_le(s, 0, 4);
    put_le(s, 62, 4);
    put_le(s, 40, 4);
    put_le(s, w, 4);
    put_le(s, h, 4);
    put_le(s, 1, 2);
    put_le(s, 1, 2);
    put_le(s, 0, 4);
    put_le(s, unsigned(bits.size()), 4);
    put_le(s, 2835, 4);
    put_le(s, 2835, 4);
    put_le(s, 2, 4);
    put_le(s, 2, 4);
    put_le(s, 0x000000, 4);
    put_le(s, 0xFFFFFF, 4);
    s.append(reinterpret_cast<const char*>(bits.data()), bits.size());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    return std::fclose(f) == 0 && ok;
}

namespace {

void init_magick(const char* program) {
    Magick::InitializeMagick(program);
    MagickCore::ExceptionInfo* e = MagickCore::AcquireExceptionInfo();
    MagickCore::SetMagickSecurityPolicy(POLICY, e);
    MagickCore::DestroyExceptionInfo(e);
    Magick::ResourceLimits::memory(256ULL << 20);
    Magick::ResourceLimits::map(256ULL << 20);
    Magick::ResourceLimits::disk(0);
    Magick::ResourceLimits::width(20000);
    Magick::ResourceLimits::height(20000);
    Magick::ResourceLimits::area(128ULL << 20);
    Magick::ResourceLimits::listLength(64);
}

// Name, width and height of a picture from its header (ImageMagick's ping
// decodes no pixels); nothing is printed for a picture that cannot be read.
int print_info(const char* program, const std::string& picture) {
    const std::string native = plat_native(picture);
    const std::string coder = coder_of(native);
    if (coder.empty()) return fail(EXIT_READ, CP850("Bild nicht lesbar"), picture);
    init_magick(program);
    Magick::Image image;
    try {
        image.ping(coder + ":" + native);
    } catch (const Magick::Warning&) {
    } catch (const std::exception&) {
        return fail(EXIT_READ, CP850("Bild nicht lesbar"), picture);
    }
    if (image.columns() == 0 || image.rows() == 0) return fail(EXIT_READ, CP850("Bild nicht lesbar"), picture);
    // The name as the caller wrote it, without its folders.
    const size_t slash = picture.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? picture : picture.substr(slash + 1);
    std::printf("Name : %s\nWidth : %u\nHeight : %u\n", name.c_str(), unsigned(image.columns()),
                unsigned(image.rows()));
    return std::fflush(stdout) == 0 ? 0 : EXIT_WRITE;
}

} // namespace

int main(int argc, char** argv) {
    // nconvert -quiet -info PICTURE
    if (argc == 4 && std::strcmp(argv[1], "-quiet") == 0 && std::strcmp(argv[2], "-info") == 0)
        return print_info(argv[0], argv[3]);
    std::string out, source, format;
    bool resize = false, percent_w = false, percent_h = false, binary = false;
    int brightness = 0, contrast = 0;
    unsigned w = 0, h = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-quiet" || a == "-truecolors") continue;
        if (a == "-out" && i + 1 < argc) {
            format = argv[++i];
        } else if (a == "-o" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "-resize" && i + 2 < argc) {
            resize = true;
            if (!size_operand(argv[i + 1], &percent_w, &w) || !size_operand(argv[i + 2], &percent_h, &h) ||
                percent_w != percent_h)
                return fail(EXIT_USAGE, CP850("Ungültige Größe bei -resize"));
            i += 2;
        } else if (a == "-brightness" && i + 1 < argc) {
            if (!percent_operand(argv[++i], &brightness)) return fail(EXIT_USAGE, CP850("Ungültiger Wert bei -brightness"));
        } else if (a == "-contrast" && i + 1 < argc) {
            if (!percent_operand(argv[++i], &contrast)) return fail(EXIT_USAGE, CP850("Ungültiger Wert bei -contrast"));
        } else if (a == "-binary" && i + 1 < argc && std::strcmp(argv[i + 1], "floyd") == 0) {
            binary = true;
            ++i;
        } else if (a[0] != '-' && source.empty() && i == argc - 1) {
            source = a;
        } else {
            return fail(EXIT_USAGE, CP850("Unbekannte Option"), a);
        }
    }
    if (format != "bmp" || out.empty() || source.empty())
        return fail(EXIT_USAGE, CP850("Aufruf: nconvert -quiet -out bmp -o Ziel [-resize B H] [-brightness H] [-contrast K] [-binary floyd] [-truecolors] Quelle | nconvert -quiet -info Bild"));
    // The callers write system paths ("DATA\\foto\\18.jpg").
    source = plat_native(source);
    out = plat_native(out);
    const std::string coder = coder_of(source);
    if (coder.empty()) return fail(EXIT_READ, CP850("Bild nicht lesbar"), source);

    init_magick(argv[0]);

    Magick::Image image;
    try {
        // The coder is named, so that no other one guesses at the bytes.
        image.read(coder + ":" + source);
    } catch (const Magick::Warning&) {
    } catch (const std::exception&) {
        return fail(EXIT_READ, CP850("Bild nicht lesbar"), source);
    }
    if (image.columns() == 0 || image.rows() == 0) return fail(EXIT_READ, CP850("Bild nicht lesbar"), source);
    try {
        if (resize) {
            Magick::Geometry g(w, h);
            g.aspect(true);
            g.percent(percent_w);
            image.resize(g);
        }
        image.matte(false);
        image.type(Magick::TrueColorType);
        image.depth(8);
        if (brightness != 0 || contrast != 0 || binary) {
            const unsigned w = unsigned(image.columns()), h = unsigned(image.rows());
            // The pixels themselves: the policy admits no raw coders.
            const Magick::PixelPacket* p = image.getConstPixels(0, 0, w, h);
            if (!p) return fail(EXIT_READ, CP850("Bild nicht lesbar"), source);
            std::vector<unsigned char> rgb(size_t(w) * h * 3);
            for (size_t i = 0; i < size_t(w) * h; ++i) {
                rgb[3 * i] = MagickCore::ScaleQuantumToChar(p[i].red);
                rgb[3 * i + 1] = MagickCore::ScaleQuantumToChar(p[i].green);
                rgb[3 * i + 2] = MagickCore::ScaleQuantumToChar(p[i].blue);
            }
            adjust(rgb, brightness, contrast);
            if (binary) {
                if (!write_binary(out, rgb, w, h)) {
                    unlink(out.c_str());
                    return fail(EXIT_WRITE, CP850("Bild nicht schreibbar"), out);
                }
                return 0;
            }
            image.modifyImage();
            Magick::PixelPacket* q = image.getPixels(0, 0, w, h);
            if (!q) return fail(EXIT_WRITE, CP850("Bild nicht schreibbar"), out);
            for (size_t i = 0; i < size_t(w) * h; ++i) {
                q[i].red = static_cast<decltype(q[i].red)>(rgb[3 * i] * QUANTUM_PER_BYTE + 0.5);
                q[i].green = static_cast<decltype(q[i].red)>(rgb[3 * i + 1] * QUANTUM_PER_BYTE + 0.5);
                q[i].blue = static_cast<decltype(q[i].red)>(rgb[3 * i + 2] * QUANTUM_PER_BYTE + 0.5);
            }
            image.syncPixels();
        }
        image.compressType(Magick::NoCompression);
        image.write("BMP3:" + out);
    } catch (const Magick::Warning&) {
    } catch (const std::exception&) {
        unlink(out.c_str());
        return fail(EXIT_WRITE, CP850("Bild nicht schreibbar"), out);
    }
    return 0;
}
