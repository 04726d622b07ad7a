# Sourced by scripts/play.sh, scripts/play-fixture.sh and scripts/test-all.sh: the build a player makes with the
# README's commands. CMake's Release optimisation, no tests or benchmarks, the compiler cache; warnings are not errors
# (scripts/test-all.sh makes this same build with -DKEST_WERROR=ON, so that CI fails on a warning a player's compiler
# would show).
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Paths below the checkout are hashed relative to it, so that each build folder (build/release, build/fixture-release,
# build/from-rom) finds what another one compiled. The scripts that source this run from the repository's root.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}

# release_configure FOLDER [CMAKE OPTION...]: configures the Release build in FOLDER (run from the repository's root).
release_configure() {
    local folder=$1
    shift
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEST_BENCH=OFF -DBUILD_TESTING=OFF \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
}
