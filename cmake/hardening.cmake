# Hardening as Debian builds its packages, with each flag the compiler takes: stack
# protector and clash protection everywhere, CET on x86, branch protection on arm64; a
# flag for another machine would stop the build. On x86-64 the flags are those Debian's
# own builds get, in the same order.
include(CheckCXXCompilerFlag)

set(suite_hardening_flags -D_FORTIFY_SOURCE=2)
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection
    -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "SUITE_CXX_TAKES${flag}" taken)
  check_cxx_compiler_flag(${flag} ${taken})
  if(${taken})
    list(APPEND suite_hardening_flags ${flag})
  endif()
endforeach()
list(APPEND suite_hardening_flags -fPIE)
list(JOIN suite_hardening_flags " " suite_hardening_flags)
# Before the build type's flags, where the release build has always had them.
string(PREPEND CMAKE_CXX_FLAGS "${suite_hardening_flags} ")
string(PREPEND CMAKE_EXE_LINKER_FLAGS "-pie -Wl,-z,relro,-z,now ")
