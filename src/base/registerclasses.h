#pragma once
// Registers the stored classes of this folder with the class registry. Called once at
// start-up, in the start-up order of the program.
void RegisterBaseClasses();
