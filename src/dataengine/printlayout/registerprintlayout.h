#pragma once
// Registers the print-layout object classes with the object stream.
void RegisterPrintLayoutClasses();
