// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for libFuzzer's driver: runs a fuzz target's entry once on each file named on the
// command line, so a compiler without libFuzzer builds the entry and the build's tests run it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            std::_Exit(2);
        }
        std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    // The entries keep Qt's application in a static, which cannot be destroyed after Qt's own
    // globals are: end as libFuzzer does, without running the static destructors.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}
