#pragma once
// The frame's progress dialog as the progress window of the file search and of the language
// file compile.
#include <QString>
#include <memory>

#include "base/ui/languageprojecteditor.h"
#include "frame/grepbase.h"

std::unique_ptr<tGrepProgress> CreateGrepProgressDialog(const tGrepProgressParams& params);
std::unique_ptr<tLanguageEditorProgress> CreateCompileProgressDialog(int steps, const QString& text);
