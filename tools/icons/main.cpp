// Paints the application's icon with the game's own art code and writes it as PNG files: the
// desktop's hicolor theme sizes and the web manifest's icons. The build runs it; its output is
// build output, never committed.
//
//   icons OUTPUT_DIR SIZE...
//     OUTPUT_DIR/hicolor/NxN/apps/<app id>.png   for each SIZE N (the build passes the theme's)
//     OUTPUT_DIR/web/icon-192.png, icon-512.png, icon-maskable-512.png

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "BuildInfo.h"
#include "art/Painters.h"

namespace {

constexpr int LARGEST = 4096;

// Written beside the target and renamed over it, so an interrupted build never leaves half a PNG
// that a later build would take as done.
bool WritePng(const engine::Bitmap& bitmap, const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        std::cerr << "icons: cannot make " << path.parent_path() << ": " << ec.message() << "\n";
        return false;
    }
    const std::filesystem::path partial = path.string() + ".partial";
    errno = 0;
    if (!stbi_write_png(partial.c_str(), bitmap.width, bitmap.height, 4, bitmap.pixels.data(),
                        bitmap.width * 4)) {
        std::cerr << "icons: cannot write " << partial << (errno ? ": " : "")
                  << (errno ? std::strerror(errno) : "") << "\n";
        std::filesystem::remove(partial, ec);
        return false;
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::cerr << "icons: cannot rename " << partial << " to " << path << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end || size < 1 || size > LARGEST) {
            std::cerr << "icons: not a size: " << argv[i] << "\n";
            return 2;
        }
        sizes.push_back(int(size));
    }
    if (argc < 2) {
        std::cerr << "usage: icons OUTPUT_DIR SIZE...\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const game::art::WoodGrain grain;
    const std::string file = std::string(engine::build::APP_ID) + ".png";
    bool ok = true;
    for (const int size : sizes) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        ok &= WritePng(*game::art::PaintAppIcon(grain, size), out / "hicolor" / dir / "apps" / file);
    }
    ok &= WritePng(*game::art::PaintAppIcon(grain, 192), out / "web" / "icon-192.png");
    ok &= WritePng(*game::art::PaintAppIcon(grain, 512), out / "web" / "icon-512.png");
    ok &= WritePng(*game::art::PaintAppIcon(grain, 512, true), out / "web" / "icon-maskable-512.png");
    return ok ? 0 : 1;
}
