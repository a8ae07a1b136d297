#pragma once
// The widget layer of the printing framework: the print, preview and printer-setup dialogs and
// the progress window of a print run, installed into the framework's hooks.

// Called once at start-up (after InstallApplicationPrinting()).
void InstallPrintingUi();
