# 32-bit x86 (Debian's i386: x87 floating point, no SSE2 assumed) with Debian's g++ 12 cross
# compiler. Its programs are linked statically against the libraries the cross compiler
# brings, so that they run on an x86-64 kernel without the machine's own libraries:
# natively, or under qemu-user where the kernel doesn't run 32-bit code.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++-12)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386-static)
