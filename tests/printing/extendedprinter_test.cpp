/*
 * Checks tExtendedPrinter against the fixture's logging printer device, whose A4 paper, 40-unit
 * unprintable border and 50 pixels per inch give the expected numbers, and checks the Qt device
 * directly for its PDF printer and output folder. Margins are held as offsets from the paper edge.
 * From them the printer derives the Extra values inside the printable area, the client size and
 * the clipping limits. A job must be begun before any page step, and the device records the steps
 * it receives. The last tests write margins and paper to a settings file and read them into a
 * fresh printer, as at the next program start.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/ui/qtprinterdevice.h"
#include "base/settings/breloxinifile.h"
#include "base/stream/exceptions.h"
#include "printingfixture.h"

using ExtendedPrinter = PrintingTest;

TEST_F(ExtendedPrinter, MeasuresInPageUnits) {
  // A4 with 40 unprintable all round, margins 200/200/100/200 from the paper edge.
  EXPECT_EQ(printer->GetPhysicalWidth(), 2100);
  EXPECT_EQ(printer->GetPhysicalHeight(), 2970);
  // The page width is the paper less both unprintable borders, 2100 - 40 - 40 = 2020; the height
  // likewise gives 2970 - 80 = 2890.
  EXPECT_EQ(printer->GetPageWidth(), 2020);
  EXPECT_EQ(printer->GetPageSize(false), 2890);
  EXPECT_EQ(printer->GetPhysicalOffsetRight(), 40);
  EXPECT_EQ(printer->GetPhysicalOffsetBottom(), 40);
  // Extra values are the margins measured inside the printable area: left 200 - 40 = 160, right
  // 100 - 40 = 60.
  EXPECT_EQ(printer->ExtraLeft, 160);
  EXPECT_EQ(printer->ExtraRight, 60);
  EXPECT_EQ(printer->GetOffsetRight(), 100);
  // The client area is the page less both Extra values on each axis, here 1800 by 2570.
  EXPECT_EQ(printer->GetClientWidth(), 2020 - 160 - 60);
  EXPECT_EQ(printer->GetClientHeight(), 2890 - 160 - 160);
  // Paper code 2 is the fixture's A4; the loop in ClipsAndMapModesAndPaperCodes shows the codes of
  // other sizes.
  EXPECT_EQ(printer->GetPaperSize(), 2);
  EXPECT_EQ(printer->GetPixelsPerInchX(), 50);
}

TEST_F(ExtendedPrinter, RefusesMarginsOutsideThePrintableSize) {
  std::vector<int> refused;
  // The callback gets the index of each refused margin; the final check shows left is reported as
  // 0 and bottom as 3.
  printer->OnInvalidOffset = [&](int i) { refused.push_back(i); };
  printer->SetOffsetLeft(200);
  EXPECT_EQ(printer->ExtraLeft, 160);
  EXPECT_EQ(printer->GetOffsetLeft(), 200);
  // A refused margin sets its Extra value to 0, as the bottom case below shows too.
  printer->SetOffsetLeft(20);  // inside the unprintable margin
  EXPECT_EQ(printer->ExtraLeft, 0);
  printer->SetOffsetBottom(40 + 2891);  // beyond the printable height
  EXPECT_EQ(printer->ExtraBottom, 0);
  // The limit is inclusive: 40 + 2890 gives ExtraTop 2890 with no callback, while one unit more on
  // the bottom is refused.
  printer->SetOffsetTop(40 + 2890);  // exactly the printable height is allowed
  EXPECT_EQ(printer->ExtraTop, 2890);
  EXPECT_EQ(refused, (std::vector<int>{0, 3}));
}

TEST_F(ExtendedPrinter, TurningThePaperKeepsTheMarginsFromThePaperEdge) {
  // Starting from orientation 0 on the device, orientation 1 swaps the physical size, as the 2970
  // width shows.
  device->SetOrientation(0);
  // Margins are compared as offsets from the paper edge, so they must come through the swap of
  // width and height unchanged.
  auto before = GetPrinterMargins(*printer);
  printer->SetOrientation(1);
  EXPECT_EQ(printer->GetOrientation(), 1);
  EXPECT_EQ(printer->GetPhysicalWidth(), 2970);
  auto after = GetPrinterMargins(*printer);
  EXPECT_EQ(after.Left, before.Left);
  EXPECT_EQ(after.Top, before.Top);
  EXPECT_EQ(after.Right, before.Right);
  EXPECT_EQ(after.Bottom, before.Bottom);
  // Only 0 and 1 are accepted; any other value throws EDevException with the value in its message.
  try {
    printer->SetOrientation(2);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Seitenausrichtung (2)."));
  }
}

TEST_F(ExtendedPrinter, ClipsAndMapModesAndPaperCodes) {
  const int cw = printer->GetClientWidth();
  // With the default MarginMode, X is clamped to the last client column, so cw + 50 gives cw - 1.
  EXPECT_EQ(printer->ClipX(cw - 1), cw - 1);
  EXPECT_EQ(printer->ClipX(cw + 50), cw - 1);
  // MarginMode 0 lifts the X clamp, while ClipY still limits to the last page row.
  printer->MarginMode = 0;
  EXPECT_EQ(printer->ClipX(cw + 50), cw + 50);
  EXPECT_EQ(printer->ClipY(5000), printer->GetPageHeight() - 1);

  // With PrintMapMode 1, options 1 and 0 yield 2 and 1; any other option throws, naming the option
  // and the method.
  printer->PrintMapMode = 1;
  EXPECT_EQ(printer->SetPrnMapMode(1), 2);
  EXPECT_EQ(printer->SetPrnMapMode(0), 1);
  try {
    printer->SetPrnMapMode(3);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Option 3 (tExtendedPrinter.SetPrnMapMode)."));
  }
  // The paper code follows the device's page size id: A3 gives 1, A5 gives 3, Letter gives 0.
  for (auto [id, code] : {std::pair{QPageSize::A3, 1}, {QPageSize::A5, 3}, {QPageSize::Letter, 0}}) {
    device->SizeId = id;
    EXPECT_EQ(printer->GetPaperSize(), code);
  }
}

TEST_F(ExtendedPrinter, PageStepsNeedAJob) {
  // Before BeginDoc both NewPage and EndPage throw, and neither reaches the device's step list.
  try {
    printer->NewPage();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Kein Druckauftrag begonnen."));
  }
  EXPECT_THROW(printer->EndPage(), Exception);
  printer->SetTitle(QStringLiteral("Auftrag"));
  // BeginDoc passes the title to the device and puts the canvas into the print mapping mode.
  printer->BeginDoc();
  EXPECT_NE(printer->GetCanvas(), nullptr);
  EXPECT_EQ(printer->CurrentMapMode(), printer->PrintMapMode);
  printer->EndPage();
  printer->NewPage();
  printer->EndDoc();
  // The device logs the steps in call order; EndDoc releases the canvas, so GetCanvas is null
  // afterwards.
  EXPECT_EQ(device->Steps(), (QStringList{"BeginDoc Auftrag", "EndPage", "NewPage", "EndDoc"}));
  EXPECT_EQ(printer->GetCanvas(), nullptr);
}

TEST(QtPrinterDevice, AlwaysOffersThePdfPrinter) {
  // On a real Qt device the PDF printer is listed last whatever printers the system has, so its
  // index is the list size less one.
  platform::tQtPrinterDevice dev;
  ASSERT_FALSE(dev.PrinterNames().isEmpty());
  EXPECT_EQ(dev.PrinterNames().back(), platform::tQtPrinterDevice::PdfPrinterName());
  ASSERT_TRUE(dev.SetPrinterIndex(static_cast<int>(dev.PrinterNames().size()) - 1));
  EXPECT_TRUE(dev.IsPdfPrinter());
  // This printer owns its own device, reached through Device(); dev above is a separate instance.
  tExtendedPrinter p(std::make_unique<platform::tQtPrinterDevice>());
  p.Device().SetPrinterIndex(static_cast<int>(p.GetPrinters().size()) - 1);
  EXPECT_EQ(p.GetPhysicalWidth(), 2100);
  EXPECT_EQ(p.GetPhysicalHeight(), 2970);
  EXPECT_EQ(p.GetPaperSize(), 2);
  p.SetOrientation(1);
  EXPECT_EQ(p.GetPhysicalWidth(), 2970);
  // The job title becomes a plain file name inside the documents folder.
  dev.SetTitle(QStringLiteral("../../etc/Bericht: 1/2"));
  // Only the end of the name is checked, since the documents folder depends on HOME and the
  // user-dirs settings.
  const QString file = dev.PdfFileName();
  EXPECT_TRUE(file.endsWith(QStringLiteral("/_.._etc_Bericht_ 1_2.pdf"))) << file.toStdString();
}

// The PDF folder as `xdg-user-dir DOCUMENTS` answers it when user-dirs.dirs names one; without
// that entry an existing ~/Dokumente comes before ~/Documents.
TEST(QtPrinterDevice, DocumentsFolderFollowsUserDirsThenDokumenteThenDocuments) {
  // HOME points at an empty temporary folder and XDG_CONFIG_HOME is unset, so the lookup sees only
  // HOME/.config/user-dirs.dirs and the folders created here.
  QTemporaryDir home;
  const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", home.path().toLocal8Bit());
  qunsetenv("XDG_CONFIG_HOME");
  const QString h = home.path();
  // Documents is the fallback even though it does not exist; Dokumente wins only once it has been
  // created.
  EXPECT_EQ(platform::tQtPrinterDevice::DocumentsFolder(), h + QStringLiteral("/Documents"));
  ASSERT_TRUE(QDir(h).mkdir(QStringLiteral("Dokumente")));
  EXPECT_EQ(platform::tQtPrinterDevice::DocumentsFolder(), h + QStringLiteral("/Dokumente"));
  ASSERT_TRUE(QDir(h).mkpath(QStringLiteral(".config")));
  QFile dirs(h + QStringLiteral("/.config/user-dirs.dirs"));
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  dirs.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  // Flushing makes the first line readable while the file is still open; an entry for another
  // folder leaves the fallback in place.
  dirs.flush();
  EXPECT_EQ(platform::tQtPrinterDevice::DocumentsFolder(), h + QStringLiteral("/Dokumente"));  // no entry for it
  dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Akten\"\n");
  dirs.close();
  // The $HOME in the entry is expanded to the redirected home folder.
  EXPECT_EQ(platform::tQtPrinterDevice::DocumentsFolder(), h + QStringLiteral("/Akten"));
  // The old environment is put back so later tests see the real home.
  qputenv("HOME", oldHome);
  if (oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST(QtPrinterDevice, AnAbortedPdfJobLeavesNoFile) {
  // The PDF goes to a file set explicitly in a temporary folder, not to the documents folder.
  QTemporaryDir dir;
  platform::tQtPrinterDevice dev;
  dev.SetPrinterIndex(static_cast<int>(dev.PrinterNames().size()) - 1);
  const QString pdf = dir.filePath(QStringLiteral("abbruch.pdf"));
  dev.SetPdfFileName(pdf);
  ASSERT_TRUE(dev.BeginDoc());
  ASSERT_NE(dev.Canvas(), nullptr);
  dev.Canvas()->Painter->drawLine(0, 0, 100, 100);
  // Aborting after drawing ends the job and removes the partly written file.
  dev.Abort();
  EXPECT_FALSE(dev.Printing());
  EXPECT_FALSE(QFile::exists(pdf));
}

namespace {
// Supplies a fixed current user; the per-user section that ReadPrinterMargins picks is the one
// matching this name, where RechterRand is 300.
class OneUser : public tIniUserList {
 public:
  QString GetCurrentUserName() const override { return QStringLiteral("hans maier"); }
};
}  // namespace

TEST_F(ExtendedPrinter, MarginsComeFromAndGoToTheSettingsSection) {
  // The file uses CRLF line ends and holds an unknown key Alt, so the rewrite below shows what is
  // kept and what goes.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("TALUViewer.INI"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Druckereinstellungen]\r\nLinkerRand=250\r\nObererRand=150\r\nAlt=1\r\n"
            "[Druckereinstellungen_HANSMAIER]\r\nRechterRand=300\r\n");
  }
  tBreloxIniFile global(nullptr, file);
  // Only keys that are present change the printer; right and bottom keep the fixture's defaults.
  ReadPrinterMargins(global, *printer);
  EXPECT_EQ(printer->GetOffsetLeft(), 250);
  EXPECT_EQ(printer->GetOffsetTop(), 150);
  EXPECT_EQ(printer->GetOffsetRight(), 100);   // default
  EXPECT_EQ(printer->GetOffsetBottom(), 200);  // default
  OneUser user;
  tBreloxIniFile perUser(&user, file);
  // This overload starts from the given margins and returns them with the user's section applied:
  // left stays 250, right becomes 300.
  const tPrinterMargins m = ReadPrinterMargins(perUser, GetPrinterMargins(*printer));
  EXPECT_EQ(m.Left, 250);
  EXPECT_EQ(m.Right, 300);

  printer->SetOffsetBottom(180);
  // Writing through the global file rewrites only the global section; the user's section stays as
  // it was.
  WritePrinterMargins(global, *printer);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The section gets exactly the four margins where it stands: the unknown key goes, the
  // unchanged lines stay, the missing margins come behind the last key.
  EXPECT_EQ(f.readAll(), QByteArray("[Druckereinstellungen]\r\nLinkerRand=250\r\nObererRand=150\r\n"
                                    "RechterRand=100\r\nUntererRand=180\r\n"
                                    "[Druckereinstellungen_HANSMAIER]\r\nRechterRand=300\r\n"));
}

// The paper chosen in the page set-up comes back at the next start (a new printer reading the
// settings file), before the margins, which it keeps where the paper allows them; the user's own
// section overrides the global one; a name the program does not know leaves the paper alone.
TEST_F(ExtendedPrinter, TheChosenPaperIsKeptInTheSettingsAcrossStarts) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("TALUViewer.INI"));
  // Choosing a page size marks the paper as chosen, which is what makes Papierformat get written
  // after the four margins.
  ASSERT_TRUE(printer->SetPageSizeId(QPageSize::Letter));
  printer->SetOffsetRight(150);
  {
    tBreloxIniFile global(nullptr, file);
    WritePrinterMargins(global, *printer);
  }
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("[Druckereinstellungen]\r\nLinkerRand=200\r\nObererRand=200\r\n"
                                    "RechterRand=150\r\nUntererRand=200\r\nPapierformat=Letter\r\n"));
  f.close();

  // Each call builds a new printer on a fresh logging device, standing for the next program start,
  // with A4 as its own paper.
  auto nextStart = [] {
    auto dev = std::make_unique<platform::tLoggingPrinterDevice>();
    return std::make_unique<tExtendedPrinter>(std::move(dev));
  };
  auto next = nextStart();
  ASSERT_EQ(next->GetPageSizeId(), QPageSize::A4);
  {
    tBreloxIniFile global(nullptr, file);
    // The paper is applied before the margins, so the right margin of 150 holds on the Letter
    // width of 2159.
    ReadPrinterMargins(global, *next);
  }
  EXPECT_EQ(next->GetPageSizeId(), QPageSize::Letter);
  EXPECT_EQ(next->GetPhysicalWidth(), 2159);
  EXPECT_TRUE(next->PaperChosen());
  EXPECT_EQ(next->GetOffsetRight(), 150);
  EXPECT_EQ(next->GetOffsetLeft(), 200);

  const struct {
    const char* userPaper;
    QPageSize::PageSizeId expected;
  } cases[] = {{"A5", QPageSize::A5}, {"legal", QPageSize::Legal}, {"Briefbogen", QPageSize::Letter}, {"", QPageSize::Letter}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userPaper);
    {
      QFile w(file);
      ASSERT_TRUE(w.open(QIODevice::WriteOnly));
      w.write("[Druckereinstellungen]\r\nPapierformat=Letter\r\n[Druckereinstellungen_HANSMAIER]\r\nPapierformat=");
      w.write(c.userPaper);
      w.write("\r\n");
    }
    auto started = nextStart();
    tBreloxIniFile global(nullptr, file);
    ReadPrinterMargins(global, *started);
    OneUser user;
    tBreloxIniFile perUser(&user, file);
    // The per-user read takes the current margins as its base, so only the user's keys change
    // them.
    ReadPrinterMargins(perUser, *started, GetPrinterMargins(*started));
    EXPECT_EQ(started->GetPageSizeId(), c.expected);
  }

  // Without a choice nothing is written and nothing read changes the printer's own paper.
  auto untouched = nextStart();
  EXPECT_FALSE(untouched->PaperChosen());
  tBreloxIniFile global(nullptr, file);
  // PaperChosen is false, so no Papierformat is written; getting back the default "-" shows the
  // key is absent.
  WritePrinterMargins(global, *untouched);
  EXPECT_EQ(global.ReadString(QStringLiteral("Druckereinstellungen"), QStringLiteral("Papierformat"), QStringLiteral("-")),
            QStringLiteral("-"));
}
