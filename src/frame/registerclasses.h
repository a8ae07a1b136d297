#pragma once
// Registers the stored classes of the application frame with the class registry.
void RegisterFrameClasses();
