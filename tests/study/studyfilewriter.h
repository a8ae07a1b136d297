#pragma once
// A writer of study-file data parts in the layouts of every version, for fixtures: the
// layouts below "2.00" (old work places with plain point lists, the 23-byte protocol
// records, the optional parts after the study-file byte), files that end early, the "2.00"
// media record and a free cover sheet. The parts themselves come from a study built in the
// test.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

#include "study/protokollitem.h"

class tZeitstudie;

namespace studysupport {

struct tStudienDateiLayout {
  QString Version = QStringLiteral("2.10");
  bool SubversionBlock = true;
  uint16_t AktPosition = 1;
  // Below "2.00": work places as 20020 with their points as 16-byte points.
  bool AlteAPlaetze = false;
  // Below "2.00": the old protocol list of these records (replaces the study's protocol).
  std::vector<tProtokollRecordAlt> AltesProtokoll;
  // Ends the data right after the study-file byte.
  bool EndeNachDateiByte = false;
  // Below "2.00": the optional parts (class id and fields) after the study-file byte.
  std::vector<std::pair<uint16_t, QByteArray>> OptionaleTeile;
  // Bytes in place of a free cover sheet, written before the file record.
  QByteArray FreiesDeckblatt;
  bool MitDateiRecord = true;
  // A stream directory (empty) and its trailer at the end.
  bool MitVerzeichnis = true;
};

// The data part (without the cached-file frame).
QByteArray WriteStudienDaten(const tZeitstudie& z, const tStudienDateiLayout& layout);

// Writes data as a checksummed study file (the frame of the cached stream).
bool WriteStudienDatei(const QString& fileName, const QByteArray& daten);
// The data part of a study file; empty when the file cannot be read.
QByteArray ReadStudienDaten(const QString& fileName);

}  // namespace studysupport
