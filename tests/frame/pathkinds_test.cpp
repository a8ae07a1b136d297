/*
 * Checks the default folder layout that is derived from a program directory. One helper gives the
 * parent of that directory. Another gives each kind's default folder, type, description and
 * filters for the viewer. A third gives the viewer's mask of required kinds. The language file is
 * never opened here, so text-based folder names and descriptions come out empty.
 */
#include <gtest/gtest.h>

#include "frame/pathkinds.h"
#include "frame/product.h"

TEST(PathKinds, ParentDirectoryOfTheProgramDirectory) {
  // Both backslash and slash separators work. A root is its own parent, and an empty directory
  // yields "/".
  const std::vector<std::pair<QString, QString>> cases = {
      {QStringLiteral("C:\\PROGRAMME\\VIEWER\\"), QStringLiteral("C:\\PROGRAMME\\")},
      {QStringLiteral("C:\\VIEWER\\"), QStringLiteral("C:\\")},
      {QStringLiteral("C:\\"), QStringLiteral("C:\\")},
      {QStringLiteral("/opt/talu/bin/"), QStringLiteral("/opt/talu/")},
      {QStringLiteral("/talu/"), QStringLiteral("/")},
      {QStringLiteral("/"), QStringLiteral("/")},
      {QString(), QStringLiteral("/")},
  };
  // Each failing case prints the input directory.
  for (const auto& [base, parent] : cases) EXPECT_EQ(DefaultParentDir(base), parent) << base.toStdString();
}

TEST(PathKinds, ViewerDefaultsFromTheProgramDirectory) {
  // Without a language file the folder names from texts are empty: the folders collapse
  // onto the program directory and its parent.
  const QString base = QStringLiteral("/opt/talu/bin/");
  const auto master = DefaultPathInfo(pathkind::Stammdaten, base, kViewerProductNo);
  EXPECT_EQ(master.PathType, kNormPathType);
  // Master data lands in STAMDAT beside the program directory, under its parent.
  EXPECT_EQ(master.Directory, QStringLiteral("/opt/talu/STAMDAT/"));

  const auto raw = DefaultPathInfo(pathkind::Rohdaten, base, kViewerProductNo);
  EXPECT_EQ(raw.PathType, kEx1PathType);
  // Raw data stays in the program directory itself; its filters are KWS and SAV, with KWS as the
  // default.
  EXPECT_EQ(raw.Directory, base);
  EXPECT_EQ(raw.DefaultExtension, QStringLiteral("KWS"));
  EXPECT_EQ(raw.Filters, (QStringList{QStringLiteral("KWS"), QStringLiteral("SAV")}));

  EXPECT_EQ(DefaultPathInfo(pathkind::Bdp, base, kViewerProductNo).Directory, QStringLiteral("/opt/talu/"));
  // With no language texts only the fixed part of each description is left, which differs between
  // the two import/export kinds.
  EXPECT_EQ(DefaultPathInfo(pathkind::ImportExport1, base, kViewerProductNo).Description, QStringLiteral(" / Export"));
  EXPECT_EQ(DefaultPathInfo(pathkind::ImportExport2, base, kViewerProductNo).Description, QStringLiteral("/Export"));
  // 3 is no kind, so its info has PathType 0.
  EXPECT_EQ(DefaultPathInfo(3, base, kViewerProductNo).PathType, 0);

  int32_t sum = 0;
  for (int32_t kind : AllPathKinds()) {
    const auto info = DefaultPathInfo(kind, base, kViewerProductNo);
    EXPECT_TRUE(info.Directory.endsWith(u'/')) << kind;
    if (info.PathType == kEx1PathType) {
      // For filtered kinds the first filter is the default extension.
      EXPECT_EQ(info.Filters.value(0), info.DefaultExtension) << kind;
    }
    sum += kind;
  }
  // Summing rather than OR-ing means a kind listed twice would push the total past All.
  EXPECT_EQ(sum, pathkind::All);
}

TEST(PathKinds, RequiredKindsByProduct) {
  // 14391 = 1 + 2 + 4 + 16 + 32 + 2048 + 4096 + 8192, the kinds that get rows in the viewer's path
  // dialog.
  EXPECT_EQ(GetRequiredKinds(kViewerProductNo), 14391);
  // Any other product number requires no kinds.
  EXPECT_EQ(GetRequiredKinds(kViewerProductNo + 1), 0);
  EXPECT_TRUE(IsPathKind(8192));
  EXPECT_FALSE(IsPathKind(16384));
  EXPECT_FALSE(IsPathKind(0));
  // 6 combines two kinds and is not itself one kind, and 16384 lies above the highest kind.
  EXPECT_FALSE(IsPathKind(6));
}
