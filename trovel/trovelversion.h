// The file-search library version the suite is built for, written once: the stand-in
// library reports it as its version string, and permoct, which links no library, prints it
// as the fixed text of its version banner.
#pragma once

inline constexpr char TROVEL_VERSION[] = "trovel version 6.3.3";
