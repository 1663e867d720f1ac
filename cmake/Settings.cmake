# Compiler settings and the installed libraries.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# A changed library does not relink the hundreds of test programs that use it.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
# Installed, the libraries, modules and programs share one folder (see cmake/Install.cmake).
set(CMAKE_INSTALL_RPATH "$ORIGIN")

# Arguments are passed by name and those left out take their defaults, so missing initialisers are intended.
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -fPIC -fno-semantic-interposition -pipe)

# The release build, which the package is made from, is hardened as Debian's own packages are (dpkg-buildflags with
# hardening=+all): checked buffers in the C library's functions, guarded stacks, and relocations bound and made
# read-only before the program starts. The fortified functions need optimisation, which only this build has.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
        -Werror=format-security)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

set(TARVO_SANITIZE "" CACHE STRING "Sanitizers to build with, as for -fsanitize")
if(TARVO_SANITIZE)
    # ThreadSanitizer has its own runtime and shadow memory, which cannot live beside AddressSanitizer's.
    if(TARVO_SANITIZE MATCHES "thread" AND TARVO_SANITIZE MATCHES "address")
        message(FATAL_ERROR "TARVO_SANITIZE cannot hold thread together with address: build them apart")
    endif()
    # The sanitizers' instrumentation makes GCC's flow analysis report uninitialised values that are not; the normal
    # build keeps that warning.
    add_compile_options(-fsanitize=${TARVO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g1
        -Wno-maybe-uninitialized)
    add_link_options(-fsanitize=${TARVO_SANITIZE})
endif()
# Every program of a ThreadSanitizer build holds these: they tell it what it cannot see inside Qt (see the files).
set(TARVO_TSAN_SOURCES "")
if(TARVO_SANITIZE MATCHES "thread")
    # In C++20 every member of std::string is constexpr and so inline: each library and program here holds an
    # instrumented copy and exports it. The web engine calls the same members in the C++ library, and the dynamic
    # linker would hand it this program's copies instead, so that ThreadSanitizer would check the engine's own strings
    # without seeing its locks. Kept inside each library, the copies serve this program's code alone.
    add_compile_options(-fvisibility-inlines-hidden)
    set(TARVO_TSAN_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tsan/ForkUnderTsan.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tsan/QueuedCallsUnderTsan.cpp)
endif()

# The fuzzers in tools/fuzz need clang's libFuzzer: every library is then built with its coverage instrumentation
# and with AddressSanitizer. Warnings stay warnings there, since clang and GCC do not warn alike.
option(TARVO_FUZZ "Build the fuzzers in tools/fuzz (with clang)" OFF)
if(TARVO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer -g1 -Wno-error)
    add_link_options(-fsanitize=address,undefined)
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # Relative paths let every checkout share one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
        CCACHE_INODECACHE=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Network Positioning Widgets PrintSupport Charts Test)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MariaDB REQUIRED IMPORTED_TARGET libmariadb)
pkg_check_modules(Sodium REQUIRED IMPORTED_TARGET libsodium)
