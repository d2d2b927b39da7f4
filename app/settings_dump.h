#pragma once
#include <iosfwd>
#include <string>

namespace vxapp {

/// Prints every key of the settings store at `dbPath`, one line each: key, type ("int", "float",
/// "text") and value separated by tabs. Backslashes, tabs and line breaks inside keys and values are
/// written as \\, \t, \n and \r so that a line is always one entry.
void DumpSettings(const std::string& dbPath, std::ostream& out);

/// The escaping described above.
std::string EscapeField(const std::string& text);

}  // namespace vxapp
