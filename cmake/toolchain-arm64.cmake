# Cross build for arm64 (a Raspberry Pi 4 class board) on Debian 12 amd64 with multiarch:
#   scripts/setup-arm64   (scripts/setup runs it)
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake
# The arm64 libraries are Debian's own (/usr/lib/aarch64-linux-gnu), but for ecCodes and libtcd,
# which scripts/setup-arm64 unpacks into NAVORIN_ARM64_SYSROOT. Qt's code generators (moc, rcc,
# qmlcachegen...) are the amd64 Qt's, through QT_HOST_PATH. Tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT NAVORIN_ARM64_SYSROOT)
  if(DEFINED ENV{NAVORIN_ARM64_SYSROOT})
    set(NAVORIN_ARM64_SYSROOT $ENV{NAVORIN_ARM64_SYSROOT})
  else()
    set(NAVORIN_ARM64_SYSROOT $ENV{HOME}/.cache/navorin-arm64-sysroot)
  endif()
endif()
set(NAVORIN_ARM64_SYSROOT ${NAVORIN_ARM64_SYSROOT} CACHE PATH "ecCodes and libtcd for arm64 (scripts/setup-arm64)")
# try_compile projects see the same settings
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NAVORIN_ARM64_SYSROOT)

# The unpacked libraries first, so that the amd64 ecCodes headers in /usr/include are never
# taken for arm64 ones; then the system's own multiarch folders.
set(CMAKE_FIND_ROOT_PATH ${NAVORIN_ARM64_SYSROOT} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the arm64 .pc files
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(QT_HOST_PATH /usr CACHE PATH "the amd64 Qt, whose tools generate code for the arm64 build")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# Test programs run under qemu-user; the arm64 loader and libraries are the multiarch ones in /.
find_program(NAVORIN_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NAVORIN_QEMU_AARCH64})
# and several times slower than natively: the tests' time limits stretch with it
set(NAVORIN_TIMEOUT_SCALE 5)
