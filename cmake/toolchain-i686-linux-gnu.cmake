# 32-bit x86 (Debian's i386: x87 floating point, no SSE2 assumed) with Debian's g++ 12 cross
# compiler. Its programs run on an x86-64 kernel with Debian's i386 libraries (multiarch),
# natively or under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++-12)
