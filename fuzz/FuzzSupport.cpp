#include "FuzzSupport.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/Log.h"

namespace fuzz {

namespace {
std::filesystem::path folder;

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
}  // namespace

const std::filesystem::path& DataDir() {
    if (folder.empty()) {
        // In memory where there is such a folder: the stores flush every write to disk, and a disk's
        // flushes would be most of an input's time. TMPDIR, when set, decides.
        std::error_code ec;
        const bool memory = !std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", ec);
        const auto parent = memory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "timberfit-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        folder = pattern;
        std::atexit(RemoveFolder);
    }
    return folder;
}

void ClearDataDir() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(DataDir(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

void WriteRaw(const std::filesystem::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), std::streamsize(contents.size()));
}

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
    std::abort();
}

}  // namespace fuzz

// libFuzzer calls this once before the first input. The readers' log lines about damaged files
// would be most of the output (and of the time); FUZZ_LOG=1 keeps them. Errors always show.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* keep = std::getenv("FUZZ_LOG");
    engine::log::SetEnabled(keep && *keep == '1');
    return 0;
}
