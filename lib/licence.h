// The suite's licence notice, printed by every version banner that has one.
#pragma once

// A printf format of five lines: the program's name stands in the second and the fifth.
// An array rather than a pointer, so the compilers check the arguments of every printf
// that uses it.
inline constexpr char LICENCE_NOTICE[]
    = "This program comes with NO WARRANTY, to the extent permitted by law.\n"
      "You may share and change %s under the terms of the MIT licence,\n"
      "copyright the Quillset developers. For more about these matters,\n"
      "see the file named COPYING that comes with the sources of the\n"
      "Quillset tools, %s among them.\n";
