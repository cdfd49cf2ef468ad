# 64-bit big-endian IBM Z (Debian's s390x) with Debian's g++ 12 cross compiler. Its programs
# are linked statically against the libraries the cross compiler brings and run under
# qemu-user, registered with binfmt_misc so that the tests start them by path.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++-12)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x-static)
