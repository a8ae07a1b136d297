#pragma once
// The program's start-up order: every folder registers its stored classes and reads its
// switches before the main window is created.
void InitializeUnits();
// The units' shutdown, in reverse order: the language texts are closed and the trace log
// writes its end block.
void FinalizeUnits();
