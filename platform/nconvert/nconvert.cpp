// nconvert -quiet -out bmp -o OUTPUT [-resize W H | -resize P% Q%] -truecolors SOURCE
//
// The picture converter the print lists call: turns a BMP, PNG, JPEG, GIF
// or TIFF picture into an uncompressed 24-bit BMP, optionally resized to
// W x H pixels or to P and Q percent. Only these options are understood;
// anything else, or a picture that cannot be read, prints one line,
// writes nothing and ends with a non-zero exit code.
//
// Pictures come from print lists, so ImageMagick runs under a policy of
// its own: only the five coders above, and bounded memory and sizes.
#include <Magick++.h>
#include <magick/policy.h>

#include "plat/text.h"

#include <cstdio>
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

int main(int argc, char** argv) {
    std::string out, source, format;
    bool resize = false, percent_w = false, percent_h = false;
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
        } else if (a[0] != '-' && source.empty() && i == argc - 1) {
            source = a;
        } else {
            return fail(EXIT_USAGE, CP850("Unbekannte Option"), a);
        }
    }
    if (format != "bmp" || out.empty() || source.empty())
        return fail(EXIT_USAGE, CP850("Aufruf: nconvert -quiet -out bmp -o Ziel [-resize B H] -truecolors Quelle"));
    const std::string coder = coder_of(source);
    if (coder.empty()) return fail(EXIT_READ, CP850("Bild nicht lesbar"), source);

    Magick::InitializeMagick(argv[0]);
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
        image.compressType(Magick::NoCompression);
        image.write("BMP3:" + out);
    } catch (const Magick::Warning&) {
    } catch (const std::exception&) {
        unlink(out.c_str());
        return fail(EXIT_WRITE, CP850("Bild nicht schreibbar"), out);
    }
    return 0;
}
