// The string table: every message and text of the program that is not part of a dialog or menu
// layout. Texts stand exactly as they are shown, double spaces and trailing spaces included;
// entries that nothing loads stay in the table.
#include <array>

#include "resources/resources.h"
#include "vantry/resources.h"

namespace pallaster {

namespace {

// The array's length is deduced from the entries, so adding a text means adding a line, placed
// where its identifier keeps the rising order. Identifiers have gaps and must stay unique. They
// are also used as plain numbers elsewhere: Refill shows 217 when a title list finds no room,
// Report in settings.cpp shows 222 after a failed write, and the help table leads 222 to panel
// 502. Renumbering an entry therefore means changing those places too. Entry 265 introduces the
// causes listed in 266 to 270, so their wording belongs together.
constexpr std::array kStrings{
    StringResource{8, "Some programs will save information about the appearance of their windows.  The next time that you start them, they will use this information to restore their current appearance."},
    StringResource{201, "Pallaster"},
    StringResource{202, "Main Group"},
    StringResource{203, "~More..."},
    StringResource{205, "Copy %0 to (select a group):"},
    StringResource{206, "Are you sure that you want to delete %0?"},
    StringResource{207, "Cannot delete %0.  Make sure that the disk that contains the file INI is not full and is not write-protected.  Also check that the file INI is not read-only.  (VYV4001)"},
    StringResource{208, "There is no program selected.  To delete a program title, select it, then select DELETE from the PROGRAM pull-down.  (VYV4002)"},
    StringResource{210, "Cannot add %0.  Type a valid and unique group name.  (VYV4004)"},
    StringResource{211, "Cannot delete %0.  Make sure that the disk that contains the file INI is not full and is not write-protected.  Also check that the file INI is not read-only.  (VYV4005)"},
    StringResource{212, "Cannot rename %0.  Type a valid and unique group name.  (VYV4006)"},
    StringResource{213, "Cannot add %0.  Type a valid program title that is unique within the group.  (VYV4007)"},
    StringResource{214, "Cannot change %0.  Type a valid program title that is unique within the group.  (VYV4008)"},
    StringResource{215, "Cannot copy %0.  The new program title must be valid and unique within the group.  (VYV4009)"},
    StringResource{216, "The PROGRAM TITLE field is empty.  Type a valid program title that is unique within the group.  (VYV4010)"},
    StringResource{217, "There is not enough available memory to complete this operation.  Close a Group window and retry the operation.  (VYV4012)"},
    StringResource{218, "Cannot use a program title more than once within a group.  Type a new program title in the CHANGE TITLE field.  (VYV4013)"},
    StringResource{219, "Cannot start %0 because there is not enough memory.  End one or more programs that are running on your system to release memory and retry.  (VYV4014)"},
    StringResource{221, "Cannot find working directory %0.  Do you want to continue?  WARNING: Data may be lost if you continue."},
    StringResource{222, "Cannot save program or group information.  Make sure that the disk that contains the file INI is not full and is not write-protected.  Also check that the file INI is not read-only.  (VYV4015)"},
    StringResource{223, "Cannot add DOS programs to Pallaster.  To start a program that runs under DOS, type the program name at the DOS command prompt.  (VYV4016)"},
    StringResource{224, "Cannot add %0 because the file that it refers to is not a recognized program type.  The file may be corrupted.  Restore the file from your backup copy and retry.  (VYV4017)"},
    StringResource{225, "%0 is not a program.  Files that contain programs usually have file-name extensions of EXE, COM, or CMD.  (VYV4018)"},
    StringResource{226, "Cannot find %0.  You can still add the program title, but you must provide details about the program type.  Select ENTER to continue.  (VYV4019)"},
    StringResource{227, "Cannot delete this group because it is not empty.  Delete the program titles and retry.  (VYV4020)"},
    StringResource{228, "Add Program"},
    StringResource{229, "Is this an Elvane Vantry program?"},
    StringResource{230, "Do you want this program to run in a text window?"},
    StringResource{231, "Cannot find program information for %0.  The file INI is corrupted.  (VYV4021)"},
    StringResource{232, "Cannot find group information for %0.  The file INI is corrupted.  (VYV4022)"},
    StringResource{233, "Pallaster is already running.  (VYV4023)"},
    StringResource{234, "Cannot start Pallaster.  There may not be enough memory available on your system to run Elvane, or the program group information in the file INI may be corrupted.  (VYV4024)"},
    StringResource{235, "Cannot add %0 because this group already exists.  Type a valid and unique group name.  (VYV4025)"},
    StringResource{236, "%0 is not an Elvane Vantry program.  How do you want to run it?"},
    StringResource{237, "Is %0  an Elvane Vantry program?"},
    StringResource{238, "%0 is not a valid drive, or the drive is not ready.  Select CANCEL to abort, or select OK when the drive is ready.  (VYV4026)"},
    StringResource{239, "Cannot add %0 because it is a dynamic link library.  You can add only program titles that refer to program files.  (VYV4027)"},
    StringResource{240, "The system can't start DOS program %0 because the DOS session (COMMAND.COM) is not currently running. (VYV4028)"},
    StringResource{241, "The PATH AND FILE NAME field is empty.  Type the full path and file name of the file that contains the program.  (VYV4011)"},
    StringResource{242, "The NEW NAME field is empty.  Type a valid and unique group name.  (VYV4029)"},
    StringResource{243, "You have typed an asterisk (*) in the PATH AND FILE NAME field.  This program title will start an Elvane command prompt.  Select ENTER to continue.  (VYV4030)"},
    StringResource{244, "%0 does not exist.  Is the path and program name correct?"},
    StringResource{245, "A previously entered system shutdown request is currently in progress.  (VYV4031)"},
    StringResource{246, "The system is unable to shut down one or more file systems.  (VYV4032)"},
    StringResource{247, "There is already a program running in DOS mode.  You may have only one DOS mode program running at a time. Either exit the program running in DOS mode, or wait until it completes before attempting to start another."},
    StringResource{249, "DOS"},
    StringResource{253, "Pallaster Help"},
    StringResource{254, "Group - "},
    StringResource{255, "Programs"},
    StringResource{258, "PibEntry000"},
    StringResource{261, "The DOS path for the Working Directory is too long.  The Working Directory path for DOS mode cannot exceed 124 characters."},
    StringResource{262, "The DOS program start command string is too long.  The combined length of the path, filename, and parameters for DOS mode cannot exceed 127 characters"},
    StringResource{263, "You have elected to change the program type to %0.  Changing the program type may cause this program not to run.  Are you sure you want to change the program type?"},
    StringResource{264, "Cannot start %0. "},
    StringResource{265, "One or more of the following may be the cause: "},
    StringResource{266, "- The file is not an executable program. "},
    StringResource{267, "- The file is not associated with an executable program. "},
    StringResource{268, "- The path and filename for this program is incorrect. "},
    StringResource{269, "- If you have just installed this program, you may have to re-boot the system before running the program . "},
    StringResource{270, "- You do not have enough memory to run the program.  Memory can be freed up by ending other programs that you are running, or by setting up your system to allow memory paging.(VY4003)"},
    StringResource{290, "There is not enough memory to continue.  End one or more programs that are running on your system, then retry the operation.  (VYV3003)"},
    StringResource{291, "Default"},
    StringResource{292, "Vantry"},
    StringResource{293, "Elvane Windowed"},
    StringResource{294, "Elvane Full screen"},
    StringResource{295, "DOS Windowed"},
    StringResource{296, "DOS Full screen"},
    StringResource{297, "Properties"},
    StringResource{298, "Add Program"},
};

}  // namespace

// Hands out a view of the constant array without copying it. The array and the literals behind its
// texts last as long as the program, so a caller may keep the span but cannot change an entry
// through it. A position in the span is not an identifier: position 0 holds 8, position 1 holds
// 201 and position 4 holds 205, because 204 is not in the table. Code that wants one text has to
// compare the id field.
std::span<const StringResource> StringTable() { return kStrings; }

// Passes the entries on one by one in table order, 8 first and 298 last. The table holds views, so
// a std::string is built from each for the call. Texts go in unformatted: a %0, as in 206, is
// still in the registered string, and filling it in is left to whoever shows the message.
// RegisterProgramResources runs this before it registers the menus and pointers. An entry added to
// the array is picked up here without further change, whereas help for a new message also needs a
// pair in the help table.
void RegisterStringTable() {
  for (const auto& s : kStrings) vantry::RegisterString(s.id, std::string(s.text));
}

}  // namespace pallaster
