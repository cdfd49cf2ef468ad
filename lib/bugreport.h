// The suite's one bug-report address, printed by every program that asks for reports.
#pragma once

inline constexpr const char* BUG_REPORT_ADDRESS = "quillset-bugs@quillset.org";
