#pragma once
// Shared set-up of the data-entry sheet tests: the application printer is a logging printer
// (A4) whose landscape unprintable margins the test chooses, the language file is open, and
// an information record answers from a small table of sequence texts and keys.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "dataengine/btrvoperations.h"
#include "dataengine/recordmanageraccess.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/stammapp.h"
#include "platform/registry.h"
#include "platform/printing/canvas.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"
#include "reports/erfassbogenprinting.h"
#include "study/ablauftext.h"
#include "study/studysupport.h"

namespace erfassbogensupport {

// Margins as they are in landscape (left, top, right, bottom), turned back to the portrait
// margins the logging device takes.
inline std::unique_ptr<platform::tLoggingPrinterDevice> LandscapeDevice(double left, double top, double right,
                                                                        double bottom,
                                                                        QSizeF paper = QSizeF(2100, 2970)) {
  return std::make_unique<platform::tLoggingPrinterDevice>(paper, bottom, left, top, right);
}

// Sequence texts 1..20 with codes "C<n>", texts "Text <n>", EFG codes "E<n>" and "F"; the
// keys answer character 'A' + cell - 1, label "K<cell>", name "Taste <cell>".
struct Quellen {
  Quellen() {
    for (int n = 1; n <= 20; ++n) {
      tEFGCodes efg;
      efg[0] = QStringLiteral("E%1").arg(n % 10);
      efg[1] = QStringLiteral("F");
      texte[n] = std::make_unique<tAblauftext>(static_cast<uint16_t>(n), QStringLiteral("C%1").arg(n),
                                                QStringLiteral("Text %1").arg(n), 2, efg, 1, 1, 1, false);
    }
  }
  tErfassbogenInfo Info(int perSheet, int first, int last, int count) const {
    tErfassbogenInfo info;
    info.EintraegeProBogen = perSheet;
    info.ErsteZelle = first;
    info.LetzteZelle = last;
    info.AnzahlAblaeufe = count;
    info.DoGetText = [](int32_t n) { return QStringLiteral("Text %1").arg(n); };
    info.DoGetZA = [](int32_t n) { return QStringLiteral("Z%1").arg(n % 10); };
    info.DoGetExtText = [this](int32_t n, bool& exists, QString& code, QString& text) {
      auto it = texte.find(n);
      exists = it != texte.end();
      if (!exists) return;
      code = it->second->GetCode();
      text = it->second->GetText();
    };
    info.DoGetAblauftext = [this](int32_t n) -> const tAblauftext* {
      auto it = texte.find(n);
      return it == texte.end() ? nullptr : it->second.get();
    };
    info.DoGetMakro = [](int32_t cell, QChar& key, QString& label, QString& name) {
      key = QChar(u'A' + cell - 1);
      label = QStringLiteral("K%1").arg(cell);
      name = QStringLiteral("Taste %1").arg(cell);
    };
    return info;
  }
  std::map<int, std::unique_ptr<tAblauftext>> texte;
};

class SheetTest : public ::testing::Test {
 protected:
  // The master-data application object points at a temporary master-data folder, so the
  // standard-remark file of the sheets lives there.
  void SetUp() override {
    studysupport::PrepareOnce();
    ASSERT_TRUE(tmp.isValid());
    platform::tRegistry::SetStorageFile(tmp.filePath(QStringLiteral("registry.txt")));
    BtrvReset();
    BtrvErrorReports = true;
    app = std::make_unique<tStammApp>(tBreloxAppParams{}, nullptr, 0);
    masterdatasupport::SetStammPfad(*app, tmp.path() + u'/');
    UsePrinter(40, 40, 40, 40);
    testsupport::presenter().clear();
  }
  void TearDown() override {
    SetApplicationPrinter(nullptr);
    app.reset();
    BtrvReset();
    BtrvErrorReports = true;
    testsupport::presenter().clear();
  }
  void UsePrinter(double left, double top, double right, double bottom, QSizeF paper = QSizeF(2100, 2970)) {
    SetApplicationPrinter(nullptr);
    auto dev = LandscapeDevice(left, top, right, bottom, paper);
    device = dev.get();
    printer = std::make_unique<tExtendedPrinter>(std::move(dev));
    SetApplicationPrinter(printer.get());
  }

  QTemporaryDir tmp;
  std::unique_ptr<tStammApp> app;
  platform::tLoggingPrinterDevice* device = nullptr;
  std::unique_ptr<tExtendedPrinter> printer;
  Quellen quellen;
};

}  // namespace erfassbogensupport
