// A main for a harness without libFuzzer: runs it once over each input file given, or over every file
// of each folder given, in name order. The ordinary test build links every harness with it and replays
// the seed corpus as a test, on whatever compiler and sanitizers that build uses, so an input that once
// crashed, hung or ran out of memory fails the tests without a second (clang) build of every module.
//
// Usage: fuzz_<harness> [--timeout=SECONDS] PATH...
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// libFuzzer's replay limits, kept when the build has AddressSanitizer (the environment's ASAN_OPTIONS
// still win): one allocation above 1 GB, or the process above 2 GB, is a failure, not a swap storm.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=1024:hard_rss_limit_mb=2048";
}

namespace {

namespace fs = std::filesystem;

// The input being run, for the timeout message; a fixed buffer, since the alarm handler may only write.
char g_current[1024];

void OnTimeout(int) {
    const char prefix[] = "fuzz replay: ran out of time on ";
    (void)!::write(2, prefix, sizeof prefix - 1);
    (void)!::write(2, g_current, std::strlen(g_current));
    (void)!::write(2, "\n", 1);
    ::_exit(70);
}

std::vector<fs::path> InputsUnder(const std::vector<std::string>& paths) {
    std::vector<fs::path> inputs;
    for (const auto& path : paths) {
        if (fs::is_directory(path)) {
            for (const auto& entry : fs::recursive_directory_iterator(path))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.emplace_back(path);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

bool ReadBytes(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned timeoutSeconds = 20;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--timeout=", 0) == 0)
            timeoutSeconds = static_cast<unsigned>(std::stoul(arg.substr(10)));
        else
            paths.push_back(arg);
    }
    const std::vector<fs::path> inputs = InputsUnder(paths);
    if (inputs.empty()) {
        std::fprintf(stderr, "fuzz replay: no inputs under the paths given\n");
        return 2;
    }
    std::signal(SIGALRM, OnTimeout);
    std::vector<std::uint8_t> bytes;
    for (const auto& input : inputs) {
        if (!ReadBytes(input, bytes)) {
            std::fprintf(stderr, "fuzz replay: cannot read %s\n", input.c_str());
            return 2;
        }
        std::snprintf(g_current, sizeof g_current, "%s", input.c_str());
        ::alarm(timeoutSeconds);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ::alarm(0);
    }
    std::fprintf(stderr, "fuzz replay: %zu inputs passed\n", inputs.size());
    return 0;
}
