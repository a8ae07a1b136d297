#pragma once
// Registers the stored classes of the sequence sections, cycles, work places and the change
// protocol (called by RegisterStudyClasses).
void RegisterSectionClasses();
