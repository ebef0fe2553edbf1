// The entry functions of the fuzz targets. Each runs one input through a parser, checks the
// promises the parser's header makes about what it answers, and answers whether the input was
// accepted. A broken promise prints what broke and aborts, so that the fuzzer keeps the input; bad
// input itself must only ever be refused.
#pragma once

#include <cstdint>
#include <span>

namespace fuzz {

bool CodePage(std::span<const uint8_t> data);        // codepage/: character stepping, upper case, names
bool Icon(std::span<const uint8_t> data);            // icon/: pointer format, PNG, ICO and CUR files
bool IconRecords(std::span<const uint8_t> data);     // icon_records/: "IconPositions", "AutoArrange" and
                                                     //   the IconDragRecord
bool DesktopEntry(std::span<const uint8_t> data);    // desktop_entry/: .desktop files and Exec values
bool ExecutableType(std::span<const uint8_t> data);  // exetype/: file contents
bool ProfileFile(std::span<const uint8_t> data);     // profile_file/: the profile database file at start-up
bool ProgramJson(std::span<const uint8_t> data);     // program_json/: the program list as JSON
bool ProgramRecords(std::span<const uint8_t> data);  // program_records/: ProgramTitle, ProgramDetails,
                                                     //   order and WindowPos records
bool ProgramStore(std::span<const uint8_t> data);    // program_store/: the same records through the service
bool Script(std::span<const uint8_t> data);          // script/: automation scripts
bool SplitParameters(std::span<const uint8_t> data); // split_parameters/: parameters text to arguments
bool ExeResources(std::span<const uint8_t> data);    // exe_resources/: segmented executables' pointer resources
bool FileDropRecord(std::span<const uint8_t> data);  // file_drop/: FileDrop records and their passes
bool DropParameters(std::span<const uint8_t> data);  // drop_parameters/: dropped names as parameters
bool Parameters(std::span<const uint8_t> data);      // parameters/: "%" substitution and prompt composition
bool SettingsRecords(std::span<const uint8_t> data); // settings_records/: view, position, minimize and order
                                                     //   records read by Pallaster at start-up and on a move
bool Help(std::span<const uint8_t> data);            // help/: compiled help files and help source
bool Xdnd(std::span<const uint8_t> data);            // xdnd/: XDND type lists and text/uri-list drops
bool XSettings(std::span<const uint8_t> data);       // xsettings/: the XSETTINGS manager's settings property
bool Xpm(std::span<const uint8_t> data);             // xpm/: XPM icon files

// Aborts with a message when ok is false.
void Require(bool ok, const char* what);

}  // namespace fuzz
