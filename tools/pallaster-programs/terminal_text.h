// Texts from the program list as the tool prints them. Titles and paths come from anywhere (an
// imported desktop entry's Name=, a JSON file): printed raw, an escape sequence in one would reach
// the terminal, and a tab or line feed would break the tab-separated listing.
#pragma once

#include <string>
#include <string_view>

namespace programs_tool {

// The text with every control character written as an escape: \t, \n, \r, and \xHH for the other
// C0 controls, DEL, the C1 controls (also when UTF-8 encodes them) and bytes that are not UTF-8.
// Printable text, backslashes included, stays as it is: "C:\ELVANE" prints as C:\ELVANE. For exact
// texts, scripts use the JSON forms.
std::string Escaped(std::string_view text);

// Escaped(text) in double quotes, for messages.
std::string Quoted(std::string_view text);

}  // namespace programs_tool
