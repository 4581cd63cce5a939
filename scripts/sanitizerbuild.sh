# Sourced by the test and fuzz scripts: the one sanitizer build, with clang,
# so that the suite compiles with both compilers. The whole build carries
# libFuzzer's coverage, so the same tree holds the fuzz targets.
zendrilo_configure_sanitizer_build() {
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZENDRILO_WERROR=ON \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
        -DZENDRILO_SANITIZE=address,undefined -DZENDRILO_FUZZ=ON -DZENDRILO_BENCH=OFF
}
