// Writes the puzzle picture (BMP) and the program icon (ICO) at build time. Everything is drawn
// from code with integer arithmetic, so every machine produces the same bytes.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_encoding.h"
#include "ico_encoding.h"
#include "icon.h"
#include "picture.h"
#include "xpm_encoding.h"

namespace {

bool write_file(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "make_assets: cannot open %s: %s\n", path, std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int write_error = errno;
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "make_assets: cannot write %s: %s\n", path,
                     std::strerror(written ? errno : write_error));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_assets PICTURE.bmp ICON.ico [ICON.xpm]\n");
        return 2;
    }
    if (!write_file(argv[1], encode_bmp(paint_picture()))) {
        return 1;
    }
    if (!write_file(argv[2], encode_ico(paint_icon()))) {
        return 1;
    }
    if (argc == 4) {
        const std::string xpm = encode_xpm(paint_icon());
        if (!write_file(argv[3], std::vector<std::uint8_t>(xpm.begin(), xpm.end()))) {
            return 1;
        }
    }
    return 0;
}
