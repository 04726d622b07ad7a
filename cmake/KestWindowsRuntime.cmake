# The SDL2 runtime of the Windows build. No Windows SDL2.dll is packaged in Debian, but SDL2's source package is:
# scripts/install-deps.sh fetches it into build/sdl2-source, and the first Windows configure builds SDL2.dll from it
# with SDL's own CMake build and the project's mingw-w64 toolchain, once per SDL version, into
# build/sdl2-win64-<version>-software-o2/ (SDL2.dll, SDL's LICENSE.txt and Debian's copyright file). Later configures,
# of any build folder, reuse it. kest_copy_windows_runtime() puts SDL2.dll beside a program.
#
# Sets KEST_SDL2_DLL (empty when there is none: the Windows programs then report "SDL2 runtime is unavailable" and
# the SDL tests skip) and KEST_SDL2_LICENSES (the licence texts that go with it).

set(KEST_SDL2_SOURCE "${CMAKE_SOURCE_DIR}/build/sdl2-source" CACHE PATH
    "Folder holding Debian's SDL2 source package (libsdl2_*.dsc and its tarballs), fetched by scripts/install-deps.sh")
set(KEST_SDL2_CACHE "${CMAKE_SOURCE_DIR}/build" CACHE PATH
    "Folder under which SDL2.dll is built once per SDL version (sdl2-win64-<version>-software-o2/)")
set(KEST_SDL2_DLL "" CACHE FILEPATH "SDL2.dll to ship with the Windows programs (empty: built from KEST_SDL2_SOURCE)")
set(KEST_SDL2_LICENSES "")

# Unpacks Debian's source package `dsc` into <out>/work/source (a fresh <out>/work), then configures `project` (a
# folder below <out>/work) with the project's mingw-w64 toolchain and the extra arguments, and builds it into
# <out>/work/build; a failure ends the configure naming the logs. The C code is optimised at -O2, the level Debian
# builds its own packages at (CMake's Release level, -O3, takes a third more processor time on SDL's sources).
function(kest_build_debian_source name dsc out project)
    set(work "${out}/work")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    message(STATUS "Building ${name} from ${dsc} (once per version)")
    execute_process(COMMAND dpkg-source --no-check -x "${dsc}" "${work}/source"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    if(NOT EXISTS "${work}/${project}/CMakeLists.txt")
        file(WRITE "${work}/${project}/CMakeLists.txt" "${KEST_DEBIAN_SOURCE_CMAKELISTS}")
    endif()
    set(launcher "")
    if(CMAKE_C_COMPILER_LAUNCHER)
        set(launcher "-DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${work}/${project}" -B "${work}/build" -G "${CMAKE_GENERATOR}"
                            -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
                            "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake"
                            ${ARGN} ${launcher}
                    OUTPUT_FILE "${work}/configure.log" ERROR_FILE "${work}/configure.log"
                    RESULT_VARIABLE result)
    if(result EQUAL 0)
        execute_process(COMMAND ${CMAKE_COMMAND} --build "${work}/build"
                        OUTPUT_FILE "${work}/build.log" ERROR_FILE "${work}/build.log"
                        RESULT_VARIABLE result)
    endif()
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Building ${name} failed; see ${work}/configure.log and ${work}/build.log")
    endif()
endfunction()

# Builds SDL2.dll from the source package `dsc` into `out` (SDL2.dll is written last, so a build cut short is
# started again by the next configure).
function(kest_build_sdl2_dll dsc out)
    set(work "${out}/work")
    set(KEST_DEBIAN_SOURCE_CMAKELISTS "")
    # The game draws with SDL's software renderer only (sdl_window.cpp), so SDL's hardware render drivers and the
    # graphics interfaces they need (Direct3D, OpenGL, OpenGL ES, Vulkan) are left out of the library: a smaller
    # SDL2.dll, and a sixth less of its build. Its window, input, game controller, audio and dummy drivers are all
    # there.
    kest_build_debian_source(SDL2.dll "${dsc}" "${out}" source -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
                             -DSDL_RENDER_D3D=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF)
    file(COPY_FILE "${work}/source/LICENSE.txt" "${out}/LICENSE.txt")
    file(COPY_FILE "${work}/source/debian/copyright" "${out}/copyright")
    file(COPY_FILE "${work}/build/SDL2.dll" "${out}/SDL2.dll.part")
    file(RENAME "${out}/SDL2.dll.part" "${out}/SDL2.dll")
    file(REMOVE_RECURSE "${work}")
endfunction()

# The newest Debian source package `name` in `folder`: its .dsc (empty when there is none) and its version.
function(kest_newest_source_package folder name out_dsc out_version)
    file(GLOB dscs "${folder}/${name}_*.dsc")
    set(dsc "")
    set(version "")
    if(dscs)
        list(SORT dscs COMPARE NATURAL)
        list(POP_BACK dscs dsc)
        get_filename_component(version "${dsc}" NAME)
        string(REGEX REPLACE "^${name}_(.*)\\.dsc$" "\\1" version "${version}")
    endif()
    set(${out_dsc} "${dsc}" PARENT_SCOPE)
    set(${out_version} "${version}" PARENT_SCOPE)
endfunction()

if(WIN32 AND NOT KEST_SDL2_DLL)
    kest_newest_source_package("${KEST_SDL2_SOURCE}" libsdl2 kest_sdl2_dsc kest_sdl2_version)
    if(kest_sdl2_dsc)
        # (-software: the build without hardware render drivers, above; -o2: its optimisation level.)
        set(kest_sdl2_out "${KEST_SDL2_CACHE}/sdl2-win64-${kest_sdl2_version}-software-o2")
        if(NOT EXISTS "${kest_sdl2_out}/SDL2.dll")
            kest_build_sdl2_dll("${kest_sdl2_dsc}" "${kest_sdl2_out}")
        endif()
        set(KEST_SDL2_DLL "${kest_sdl2_out}/SDL2.dll")
        set(KEST_SDL2_LICENSES "${kest_sdl2_out}/LICENSE.txt" "${kest_sdl2_out}/copyright")
        message(STATUS "SDL2.dll for the Windows programs: ${KEST_SDL2_DLL}")
    else()
        message(WARNING "No SDL2 source package in ${KEST_SDL2_SOURCE} (scripts/install-deps.sh fetches it): the "
                        "Windows programs are built without SDL2.dll and cannot open a window.")
    endif()
endif()

# The ZIP reader of the Windows build. Debian packages minizip for Linux only (libminizip-dev), but its source
# package is there: scripts/install-deps.sh fetches it into build/minizip-source, and the first Windows configure
# compiles it (unzip.c for the updater, zip.c for the tests' packages, ioapi.c and iowin32.c, with Debian's patches
# applied) into a static library over mingw-w64's zlib (libz-mingw-w64-dev), once per minizip version, into
# build/minizip-win64-<version>/ (lib/libminizip.a, include/minizip/, Debian's copyright file). Sets
# KEST_MINIZIP_FOLDER; a Windows configure without the source package fails.
set(KEST_MINIZIP_SOURCE "${CMAKE_SOURCE_DIR}/build/minizip-source" CACHE PATH
    "Folder holding Debian's minizip source package (minizip_*.dsc and its tarballs), fetched by scripts/install-deps.sh")
set(KEST_MINIZIP_FOLDER "")

# Builds the static minizip library from the source package `dsc` into `out` (the library is written last, so a
# build cut short is started again by the next configure).
function(kest_build_minizip dsc out)
    set(work "${out}/work")
    # minizip's own build is autotools: a small CMake project of its files beside the unpacked source.
    set(KEST_DEBIAN_SOURCE_CMAKELISTS "cmake_minimum_required(VERSION 3.20)\nproject(minizip_unzip C)\n\
add_library(minizip STATIC ../source/unzip.c ../source/zip.c ../source/ioapi.c ../source/iowin32.c)\n\
target_compile_definitions(minizip PRIVATE NOCRYPT NOUNCRYPT)\n")
    kest_build_debian_source(minizip "${dsc}" "${out}" project)
    file(MAKE_DIRECTORY "${out}/include/minizip" "${out}/lib")
    foreach(header unzip.h zip.h ioapi.h iowin32.h)
        file(COPY_FILE "${work}/source/${header}" "${out}/include/minizip/${header}")
    endforeach()
    file(COPY_FILE "${work}/source/debian/copyright" "${out}/copyright")
    file(COPY_FILE "${work}/build/libminizip.a" "${out}/lib/libminizip.a.part")
    file(RENAME "${out}/lib/libminizip.a.part" "${out}/lib/libminizip.a")
    file(REMOVE_RECURSE "${work}")
endfunction()

if(WIN32)
    kest_newest_source_package("${KEST_MINIZIP_SOURCE}" minizip kest_minizip_dsc kest_minizip_version)
    if(kest_minizip_dsc)
        set(KEST_MINIZIP_FOLDER "${KEST_SDL2_CACHE}/minizip-win64-${kest_minizip_version}")
        if(NOT EXISTS "${KEST_MINIZIP_FOLDER}/lib/libminizip.a")
            kest_build_minizip("${kest_minizip_dsc}" "${KEST_MINIZIP_FOLDER}")
        endif()
        message(STATUS "minizip for the Windows worker: ${KEST_MINIZIP_FOLDER}")
    else()
        message(FATAL_ERROR "No minizip source package in ${KEST_MINIZIP_SOURCE} (scripts/install-deps.sh fetches it)")
    endif()
endif()

# kest_copy_windows_runtime(target): SDL2.dll is copied beside the Windows program `target` (one copy per output
# folder, shared by every program in it).
function(kest_copy_windows_runtime target)
    if(NOT WIN32 OR NOT KEST_SDL2_DLL)
        return()
    endif()
    file(RELATIVE_PATH folder "${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_BINARY_DIR}")
    string(MAKE_C_IDENTIFIER "kest_sdl2_dll_${folder}" copy_target)
    if(NOT TARGET ${copy_target})
        add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/SDL2.dll"
                           COMMAND ${CMAKE_COMMAND} -E copy_if_different "${KEST_SDL2_DLL}"
                                   "${CMAKE_CURRENT_BINARY_DIR}/SDL2.dll"
                           DEPENDS "${KEST_SDL2_DLL}" VERBATIM)
        add_custom_target(${copy_target} DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/SDL2.dll")
    endif()
    add_dependencies(${target} ${copy_target})
endfunction()

# The release folder of the Windows build: `cmake --build <folder> --target windows_release` gathers the programs
# a player gets (those of KEST_RELEASE_PROGRAMS that the build defines), SDL2.dll and the licence texts into
# <folder>/release: SDL's licence and Debian's copyright file of the SDL2 source package, and Debian's copyright
# file of mingw-w64, whose runtime is linked into every program.
set(KEST_RELEASE_PROGRAMS kest_battle_live prepare_release_assets kest_launcher CACHE STRING
    "Programs gathered into the Windows release folder when the build defines them")
set(KEST_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-common/copyright CACHE FILEPATH
    "Copyright file of the mingw-w64 runtime linked into the Windows programs")
set(KEST_ZLIB_COPYRIGHT /usr/share/doc/libz-mingw-w64-dev/copyright CACHE FILEPATH
    "Copyright file of mingw-w64's zlib linked into the Windows setup worker")

function(kest_add_windows_release)
    set(folder "${CMAKE_BINARY_DIR}/release")
    set(commands COMMAND ${CMAKE_COMMAND} -E rm -rf "${folder}"
                 COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}/licenses/SDL2" "${folder}/licenses/mingw-w64")
    set(programs "")
    foreach(program IN LISTS KEST_RELEASE_PROGRAMS)
        if(TARGET ${program})
            list(APPEND programs ${program})
            list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${program}>" "${folder}/")
        endif()
    endforeach()
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy "${KEST_SDL2_DLL}" "${folder}/")
    foreach(licence IN LISTS KEST_SDL2_LICENSES)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy "${licence}" "${folder}/licenses/SDL2/")
    endforeach()
    # The worker's ZIP reader: minizip and zlib, linked into prepare_release_assets.
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}/licenses/minizip"
                         COMMAND ${CMAKE_COMMAND} -E copy "${KEST_MINIZIP_FOLDER}/copyright" "${folder}/licenses/minizip/")
    if(EXISTS "${KEST_ZLIB_COPYRIGHT}")
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}/licenses/zlib"
                             COMMAND ${CMAKE_COMMAND} -E copy "${KEST_ZLIB_COPYRIGHT}" "${folder}/licenses/zlib/")
    endif()
    if(EXISTS "${KEST_MINGW_COPYRIGHT}")
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy "${KEST_MINGW_COPYRIGHT}" "${folder}/licenses/mingw-w64/")
    endif()
    add_custom_target(windows_release ${commands} DEPENDS ${programs} VERBATIM
                      COMMENT "Gathering the Windows release folder ${folder}")
endfunction()

if(WIN32 AND KEST_SDL2_DLL)
    # After every folder has defined its programs.
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL kest_add_windows_release)
endif()
