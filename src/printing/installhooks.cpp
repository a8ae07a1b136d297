/*
 * Installs the printing hooks by calling InstallApplicationPrinting.
 */
#include "printing/installhooks.h"

#include "printing/appprinter.h"

void InstallPrintingHooks() { InstallApplicationPrinting(); }
