#pragma once
// Registers the stream classes of the text and database export and import definitions.
void RegisterImportExportClasses();
