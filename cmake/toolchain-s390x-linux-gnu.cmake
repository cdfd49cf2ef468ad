# 64-bit big-endian IBM Z (Debian's s390x) with Debian's g++ 12 cross compiler. Its programs
# run under qemu-user registered with binfmt_misc, with Debian's s390x libraries (multiarch),
# so that the tests start them by path.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++-12)
