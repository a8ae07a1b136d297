#pragma once
// The sample data-description dictionary (brelox.ddd), written through the classes' own Store:
//   - the stored class descriptions: one database-bound class 31000 "Artikel" (a table of an
//     outside database) with three columns;
//   - a print layout "Standard" (type "Zeitstudie") of the free cover sheet's class 21023 with
//     every kind of print object: a group, a frame, a line, texts, a picture, data fields over
//     the program's fields (one of them a continued long text), system fields (date, page,
//     page count, the input query "Geprüft von" and the sum of the table's te) and a table
//     over the sequence sections with header, row and footer; it prints on A4 and Letter with
//     nothing at the paper's edge and no shape over a text. An empty screen-form type of that
//     class lets the main window offer its print-forms command;
//   - for class 31000 a screen mask with every kind of screen-mask object (group, frame,
//     line, text, picture and data fields) and a screen table with two columns.
// Tests and benchmarks load it; the tool makesampledictionary writes it into a folder.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <set>

class tClassDictionary;
class tTVStream;

namespace sampledictionary {

inline constexpr uint16_t kZeitstudieClassNo = 21023;
inline constexpr uint16_t kArtikelClassNo = 31000;

// The bytes of the sample dictionary. The form engine's and the database classes must be
// registered.
QByteArray BuildSampleDictionary();

// A large dictionary for the benchmarks: the sample's class descriptions, printLayouts print
// layouts of objectsPerLayout objects each (class 21023) and screenMasks screen masks
// (class 31000).
QByteArray BuildLargeDictionary(int printLayouts, int objectsPerLayout, int screenMasks);

// The class numbers whose class information a registered program class makes itself.
std::set<uint16_t> ProgramClassNumbers();

// Stores what a dictionary file holds: the class descriptions the file brought (added ones
// that are not among programClasses), then the form list.
void StoreDictionaryContents(const tClassDictionary& d, const std::set<uint16_t>& programClasses,
                             tTVStream& s);

// Writes bytes as folder/brelox.ddd; false when the file cannot be written.
bool WriteDictionaryFile(const QString& folder, const QByteArray& bytes);

}  // namespace sampledictionary
