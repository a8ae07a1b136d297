#pragma once
// The widget layer of the base services: installs what the model layer reaches through hooks.

// The language-project editors' part of DeactivateAllLanguageEditors. Called once at start-up.
void InstallBaseUi();
