#pragma once
// Start-up of the data-description engine's stored classes.
void RegisterDataengineClasses();
