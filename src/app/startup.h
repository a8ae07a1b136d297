#pragma once
// The program's start-up order: every folder registers its stored classes and reads its
// switches before the main window is created.
void InitializeUnits();
