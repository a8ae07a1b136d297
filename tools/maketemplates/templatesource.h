#pragma once
// The page templates the program ships (DECK.CFM, ERGBFORM.CFM, ERGMFORM.CFM, ERGAFORM.CFM),
// read from their text sources in data/templates and written through TCommandList's store.
//
// A source holds one command a line (UTF-8; "#" starts a comment line):
//   T <title>                                                    the list's header text
//   B <left> <top> <width> <height>                              a box
//   L <left> <top> <width> <height> <tag> <font> <height> <style> <align> <caption>
//   D <left> <top> <width> <height> <field> <font> <height> <style> <align>
//   O <left> <top> <width> <height> <object name>                a draw object
// Font heights are canvas heights (negative: character height); style bits bold 1, italic 2;
// alignment 0 left, 1 right, 2 centre; a caption "##n##" is language text n.
#include <QString>
#include <memory>

class TCommandList;

namespace templatesource {

// The list of a source text; a line that is not a command raises std::runtime_error naming
// the line.
std::unique_ptr<TCommandList> Parse(const QString& text);
// Reads a source file and writes the template file; false with `error` set on failure.
bool Write(const QString& sourceFile, const QString& targetFile, QString& error);

}  // namespace templatesource
