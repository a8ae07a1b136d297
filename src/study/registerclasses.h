#pragma once
// Registers the stored classes of the study model with the class registry.
void RegisterStudyClasses();
