/*
 * Builds the default folder layout of the search paths from a base directory. The parent of the
 * base directory is found by trimming its last folder. Shared folders are then derived below the
 * base and below that parent, with names taken from the language file. Each kind is mapped onto
 * one of these folders, with its description and, for filtered paths, its extension and filters.
 * Kinds are checked as single bits and listed in rising order; the viewer product gets a fixed
 * required set and every other product gets none.
 */
#include "frame/pathkinds.h"

#include "base/lang/languagetexts.h"
#include "frame/product.h"

namespace {

// Appends '/' only when the text ends in neither separator, so a base given with a trailing
// backslash keeps it, and an empty text becomes "/".
QString withSeparator(QString dir) {
  if (!EndsWithPathSeparator(dir)) dir += PathSeparator();
  return dir;
}

// Length of the root part that has no parent: "C:\" (3) or "/" (1).
int rootLength(const QString& dir) {
  // A ':' as the second character counts as a drive, whose root "C:\" is 3 long; a leading slash
  // or backslash gives 1, and a relative text gives 0.
  if (dir.size() >= 2 && dir[1] == u':') return 3;
  if (dir.startsWith(u'/') || dir.startsWith(u'\\')) return 1;
  return 0;
}

}  // namespace

QChar PathSeparator() { return u'/'; }

bool EndsWithPathSeparator(const QString& dir) {
  return dir.endsWith(u'/') || dir.endsWith(u'\\');
}

const std::array<int32_t, kPathKindCount>& AllPathKinds() {
  static const std::array<int32_t, kPathKindCount> kinds = {1,   2,   4,    8,    16,   32,   64,
                                                            128, 256, 512, 1024, 2048, 4096, 8192};
  return kinds;
}

bool IsPathKind(int32_t kind) {
  // Exactly one bit must be set within 1..8192. kind & (kind-1) clears the lowest set bit, so 8 &
  // 7 = 0 passes while 12 & 11 = 8 fails, and kind > 0 rules out zero and negative values.
  return kind > 0 && kind <= pathkind::Sprachprojekt && (kind & (kind - 1)) == 0;
}

QString DefaultParentDir(const QString& baseDir) {
  if (baseDir.size() < 2) return QString(PathSeparator());
  const int root = rootLength(baseDir);
  QString dir = baseDir;
  // The loop chops at least once, which drops a trailing separator, then stops after the next
  // separator or at the root: "C:\Prog\" gives "C:\" and "/opt/app/" gives "/opt/".
  do {
    dir.chop(1);
  } while (!dir.isEmpty() && !EndsWithPathSeparator(dir) && dir.size() > std::max(root, 1));
  // Chopping can cut into the root itself ("C:\" shrinks to "C:"), so the whole root is put back.
  if (dir.size() < root) dir = baseDir.left(root);
  return withSeparator(dir);
}

tDefaultPathInfo DefaultPathInfo(int32_t kind, const QString& baseDir, uint16_t productNo) {
  // Only the viewer's choice of folders is known; other products use the same table.
  (void)productNo;
  // Each folder ends with a separator, so folder names from the language file can be appended
  // directly.
  const QString base = withSeparator(baseDir);
  const QString parent = DefaultParentDir(base);
  const QString programData = withSeparator(base + GetLanguageText(632));
  const QString parentData = withSeparator(parent + GetLanguageText(638));
  const QString parentExchange = withSeparator(parent + GetLanguageText(642));

  tDefaultPathInfo info;
  auto ex1 = [&](const QString& dir, int descText, const QString& ext, QStringList filters) {
    info.PathType = kEx1PathType;
    info.Directory = dir;
    info.Description = GetLanguageText(descText);
    info.DefaultExtension = ext;
    info.Filters = std::move(filters);
  };
  auto norm = [&](const QString& dir, const QString& description) {
    info.PathType = kNormPathType;
    info.Directory = dir;
    info.Description = description;
  };
  switch (kind) {
    case pathkind::Stammdaten: norm(withSeparator(parent + QStringLiteral("STAMDAT")), GetLanguageText(344)); break;
    case pathkind::Studien: ex1(programData, 634, QStringLiteral("NVO"), {QStringLiteral("NVO")}); break;
    case pathkind::Rohdaten:
      ex1(programData, 635, QStringLiteral("KWS"), {QStringLiteral("KWS"), QStringLiteral("SAV")});
      break;
    case pathkind::Parameter: ex1(programData, 636, QStringLiteral("PAR"), {QStringLiteral("PAR")}); break;
    case pathkind::Gesamt: ex1(programData, 637, QStringLiteral("GES"), {QStringLiteral("GES")}); break;
    case pathkind::Bdp: ex1(parentData, 639, QStringLiteral("BDP"), {QStringLiteral("BDP")}); break;
    case pathkind::Mdd: ex1(parentData, 640, QStringLiteral("MDD"), {QStringLiteral("MDD")}); break;
    case pathkind::Kalkulation: ex1(parentData, 641, QStringLiteral("DAT"), {QStringLiteral("DAT")}); break;
    case pathkind::Mms: ex1(parentExchange, 643, QStringLiteral("MMS"), {QStringLiteral("MMS")}); break;
    case pathkind::ImportExport1: norm(parentExchange, GetLanguageText(644) + QStringLiteral(" / Export")); break;
    case pathkind::ImportExport2: norm(parentExchange, GetLanguageText(644) + QStringLiteral("/Export")); break;
    case pathkind::Medien: norm(withSeparator(parent + GetLanguageText(894)), GetLanguageText(894)); break;
    case pathkind::Vorlagen: norm(withSeparator(parent + GetLanguageText(895)), GetLanguageText(895)); break;
    case pathkind::Sprachprojekt: norm(withSeparator(parent + GetLanguageText(896)), GetLanguageText(896)); break;
    // A value that is no kind keeps an empty directory and description.
    default: info.PathType = 0; break;
  }
  return info;
}

int32_t GetRequiredKinds(uint16_t productNo) {
  if (productNo == kViewerProductNo)
    return pathkind::Stammdaten | pathkind::Studien | pathkind::Rohdaten | pathkind::Gesamt |
           pathkind::Bdp | pathkind::Medien | pathkind::Vorlagen | pathkind::Sprachprojekt;
  return 0;
}
