#pragma once
// Registers the stored classes of the master data with the class registry.
void RegisterMasterdataClasses();
