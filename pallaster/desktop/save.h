// Save: every running program is asked to save the appearance of its windows.
#pragma once

namespace pallaster {

// The Desktop menu's Save (kCmdSave): explains what happens and, on OK, saves.
void SaveCommand();

// Sends the save-application request to the main window of every task-list entry and waits for
// each answer. Pallaster's own windows store their positions.
void SaveAll();

}  // namespace pallaster
