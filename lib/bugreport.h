// The suite's one bug-report address, printed by every program that asks for reports.
#pragma once

inline constexpr const char* bug_report_address = "quillset-bugs@quillset.org";
