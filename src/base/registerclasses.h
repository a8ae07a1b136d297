#pragma once
// Registers the stored classes of this folder with the class registry. Called once at
// start-up, in the start-up order of the program.
void RegisterBaseClasses();

// Registers the stored classes of the collection family, the mark set and the directory
// entry with the class registry (part of RegisterBaseClasses).
void RegisterCollectionClasses();
