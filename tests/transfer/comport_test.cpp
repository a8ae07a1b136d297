// The port list, its controls and the port settings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <set>

#include "base/settings/breloxinifile.h"
#include "base/stream/exceptions.h"
#include "base/lang/messages.h"
#include "devicesimulator.h"
#include "platform/inifile.h"
#include "platform/serial/portdevices.h"
#include "transfer/breloxcomport.h"
#include "transfer/comportcontrols.h"
#include "transfer/comportenumerator.h"
#include "transfer/comportstatus.h"

namespace {

// Stands in for the device source: Probe answers from the openable set, and SystemList hands back
// friendlyNames and reports listOk.
class FakeSource : public tComPortDeviceSource {
 public:
  bool Probe(int number) override { return openable.count(number) > 0; }
  bool SystemListAvailable() override { return available; }
  bool SystemList(QStringList& names) override {
    names = friendlyNames;
    return listOk;
  }
  std::set<int> openable;
  QStringList friendlyNames;
  bool available = false;
  bool listOk = true;
};

// Installs a device source and port-list settings for one test.
class PortListTest : public ::testing::Test {
 protected:
  void SetUp() override { SetComPortDeviceSource(&source); }
  // Resets the source, the list settings and the device resolver, so the next test starts from the
  // defaults.
  void TearDown() override {
    SetComPortDeviceSource(nullptr);
    SetComPortListSettings({});
    platform::serial::SetPortDeviceResolver({});
  }
  // The exclusion text, the method number and the event flag, in that order.
  void Settings(const QString& ausnahmen, int methode, bool ereignis = true) {
    SetComPortListSettings({ausnahmen, methode, ereignis});
  }
  // Formats each entry as "number:name" in the enumerator's order, so the order is part of what is
  // checked.
  QStringList Listed() {
    QStringList l;
    for (int i = 0; i < e.Count(); ++i) l << QStringLiteral("%1:%2").arg(e.Items(i)->Number).arg(e.Items(i)->Name);
    return l;
  }
  FakeSource source;
  tComPortEnumerator e;
};

// Returns the Exception message thrown by f, or an empty string if nothing was thrown.
QString messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& ex) {
    return ex.Message();
  }
  return QString();
}

}  // namespace

TEST_F(PortListTest, BuildsTheListByMethodAndExclusions) {
  struct Case {
    const char* what;
    const char* ausnahmen;
    int methode;
    std::set<int> openable;
    QStringList names;
    bool available;
    bool listOk;
    QStringList expected;
  };
  const QStringList none;
  const Case cases[] = {
      {"excluded ports are left out", "1-2;5", 1, {1, 3, 5}, none, true, true, {"3:COM3"}},
      {"no system list: probe", "", 0, {4, 2}, none, false, true, {"2:COM2", "4:COM4"}},
      {"friendly names carry the number", "", 0, {}, {"USB Serial Port (COM12)", "Port (COM3)"}, true, true,
       {"3:Port (COM3)", "12:USB Serial Port (COM12)"}},
      {"a name without number makes it probe for the missing ports", "", 0, {2, 4}, {"Foo (COM2)", "Bar"}, true,
       true, {"2:Foo (COM2)", "4:COM4"}},
      {"a failed system list is dropped, then probed", "", 0, {6}, {"Foo (COM2)"}, true, false, {"6:COM6"}},
      {"method 2 never probes", "", 2, {1}, {"Bar"}, true, true, none},
      {"method 2 without a system list lists nothing", "", 2, {1}, none, false, false, none},
      {"exclusions apply to friendly names", "10-20", 0, {}, {"A (COM12)", "B (COM9)"}, true, true, {"9:B (COM9)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings(QString::fromLatin1(c.ausnahmen), c.methode);
    source.openable = c.openable;
    source.friendlyNames = c.names;
    source.available = c.available;
    source.listOk = c.listOk;
    // Set before each Update and expected cleared after it, so every round really rebuilds the
    // list.
    e.NeedsUpdate = true;
    e.Update();
    EXPECT_EQ(Listed(), c.expected);
    EXPECT_FALSE(e.NeedsUpdate);
  }
  // Indexes outside 0 to Count() - 1 give nullptr rather than throwing.
  EXPECT_EQ(e.Items(-1), nullptr);
  EXPECT_EQ(e.Items(e.Count()), nullptr);
}

TEST_F(PortListTest, AnUnreadableExclusionTextRaises) {
  Settings(QStringLiteral("1-x"), 1);
  // The unreadable range gives a message that goes on after a carriage return, so only its start
  // is compared; "-5" gives one exact message.
  EXPECT_TRUE(messageOf([&] { e.Update(); })
                  .startsWith(QStringLiteral("Der Abschnitt \"1-x\" konnte nicht als Bereich ausgewertet werden.\r")));
  Settings(QStringLiteral("-5"), 1);
  EXPECT_EQ(messageOf([&] { e.Update(); }), QStringLiteral("Der Abschnitt \"-5\" ist kein gültiger Bereich."));
}

TEST_F(PortListTest, ProbingListsPseudoTerminalsThatAreFree) {
  // The resolver maps 3 and 7 to the two pty slaves and every other number to an empty path, so
  // exactly those two can be probed.
  SetComPortDeviceSource(nullptr);  // the real probing code
  DeviceSimulator a, b;
  platform::serial::SetPortDeviceResolver([&](int n) {
    return n == 3 ? a.SlavePath() : n == 7 ? b.SlavePath() : QString();
  });
  Settings(QString(), 1);
  e.Update();
  EXPECT_EQ(Listed(), (QStringList{"3:COM3", "7:COM7"}));
  // Holding port 7 open makes the next probe fail for it, and Update drops it from the list.
  TBreloxComPort held;  // a port in use elsewhere is not listed
  held.SetComNumber(7);
  held.SetOpen(true);
  e.Update();
  EXPECT_EQ(Listed(), (QStringList{"3:COM3"}));
}

TEST_F(PortListTest, DeviceChangesMarkTheListAndNotifyWhenSwitchedOn) {
  int calls = 0;
  // OnChange receives the enumerator that changed.
  e.OnChange = [&](tComPortEnumerator* who) {
    EXPECT_EQ(who, &e);
    ++calls;
  };
  e.Update();
  e.DeviceChanged();
  EXPECT_TRUE(e.NeedsUpdate);
  EXPECT_EQ(calls, 1);
  // With the event flag off, DeviceChanged still marks the list as stale but no longer calls
  // OnChange, so calls stays at 1.
  Settings(QString(), 0, false);
  e.NeedsUpdate = false;
  e.DeviceChanged();
  EXPECT_TRUE(e.NeedsUpdate);
  EXPECT_EQ(calls, 1);
}

TEST_F(PortListTest, UpdateComPortsShowsTheInfoWindowMeanwhile) {
  source.openable = {1};
  Settings(QString(), 1);
  bool shown = false;
  source.openable = {1};
  // Probe records whether the info window is up while it runs; afterwards the window must be
  // hidden again.
  struct Spy : FakeSource {
    bool* shown;
    bool Probe(int n) override {
      if (InfoWindowShown()) *shown = true;
      return n == 1;
    }
  } spy;
  spy.shown = &shown;
  SetComPortDeviceSource(&spy);
  UpdateComPorts(&e);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(InfoWindowShown());
  EXPECT_EQ(Listed(), (QStringList{"1:COM1"}));
}

TEST_F(PortListTest, ComboBoxShowsNamesAndSelectsByNumber) {
  source.available = true;
  source.friendlyNames = {"USB Serial Port (COM12)", "X (COM2)"};
  e.Update();
  QComboBox box;
  FillCBoxComPort(&box, &e);
  ASSERT_EQ(box.count(), 2);
  // Entries are ordered by number, so COM2 comes first and the COM12 name is at index 1.
  EXPECT_EQ(box.itemText(1), QStringLiteral("USB Serial Port (COM12)"));
  box.setCurrentIndex(-1);
  // No selection reads as port 0.
  EXPECT_EQ(GetCBoxComPort(&box), 0);
  SetCBoxComPort(&box, 12);
  EXPECT_EQ(GetCBoxComPort(&box), 12);
  SetCBoxComPort(&box, 5);  // not listed: the first entry
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_EQ(GetCBoxComPort(&box), 2);
}

TEST_F(PortListTest, RadioButtonsShowTheFirstFourPorts) {
  QRadioButton b1, b2, b3, b4;
  const tComPortButtons buttons{&b1, &b2, &b3, &b4};
  Settings(QString(), 1);
  source.openable = {1, 2, 3, 4, 5};
  e.Update();
  InitRBtnsComPort(buttons, &e);
  // The five openable ports fill the four buttons in order, so the fourth shows COM4 and is
  // enabled.
  EXPECT_EQ(b4.text(), QStringLiteral("COM4"));
  EXPECT_TRUE(b4.isEnabled());
  // A friendly name still shows as COMn on a button; missing ports as disabled "COMx".
  Settings(QString(), 0);
  source.available = true;
  source.friendlyNames = {"USB Serial Port (COM12)", "Y (COM2)"};
  e.Update();
  InitRBtnsComPort(buttons, &e);
  EXPECT_EQ(b1.text(), QStringLiteral("COM2"));
  EXPECT_EQ(b2.text(), QStringLiteral("COM12"));
  EXPECT_EQ(b3.text(), QStringLiteral("COMx"));
  EXPECT_FALSE(b3.isEnabled());
  EXPECT_FALSE(b4.isEnabled());
  // No button is checked after InitRBtnsComPort, so the reading is 0.
  EXPECT_EQ(GetRBtnsComPort(buttons), 0);
  SetRBtnsComPort(buttons, 12);
  EXPECT_TRUE(b2.isChecked());
  EXPECT_EQ(GetRBtnsComPort(buttons), 12);
  SetRBtnsComPort(buttons, 9);  // not there: the first usable button
  EXPECT_TRUE(b1.isChecked());
  EXPECT_FALSE(b2.isChecked());
  SetRBtnsComPort(buttons, 0);  // no port: never a disabled "COMx" button
  EXPECT_TRUE(b1.isChecked());
  EXPECT_FALSE(b3.isChecked());
}

TEST_F(PortListTest, MissingArgumentsRaiseWithTheirTexts) {
  QComboBox box;
  QRadioButton b1, b2, b3;
  // A buttons set with a null fourth entry counts as invalid.
  const tComPortButtons partial{&b1, &b2, &b3, nullptr};
  tComPortStatus status;
  struct Case { std::function<void()> call; const char* text; };
  const Case cases[] = {
      {[] { UpdateComPorts(nullptr); }, "Ungültige Schnittstellenaufzählungsinstanz."},
      {[&] { FillCBoxComPort(nullptr, &e); }, "Ungültige Aufklapplisteninstanz."},
      {[&] { FillCBoxComPort(&box, nullptr); }, "Ungültige Schnittstellenaufzählungsinstanz."},
      {[] { GetCBoxComPort(nullptr); }, "Ungültige Aufklapplisteninstanz."},
      {[] { SetCBoxComPort(nullptr, 1); }, "Ungültige Aufklapplisteninstanz."},
      {[&] { InitRBtnsComPort(partial, nullptr); }, "Ungültige Schnittstellenaufzählungsinstanz."},
      {[&] { InitRBtnsComPort(partial, &e); }, "Ungültige Auswahlknopfinstanz."},
      {[&] { GetRBtnsComPort(partial); }, "Ungültige Auswahlknopfinstanz."},
      {[&] { SetRBtnsComPort(partial, 1); }, "Ungültige Auswahlknopfinstanz."},
      {[&] { status.ReadIni(nullptr, "Schnittstelle"); }, "Ungültige Einstellungsdateiinstanz."},
      {[&] { status.WriteIni(nullptr, "Schnittstelle"); }, "Ungültige Einstellungsdateiinstanz."},
  };
  // Only the start of each message is compared.
  for (const Case& c : cases) EXPECT_TRUE(messageOf(c.call).startsWith(QString::fromUtf8(c.text))) << c.text;
}

TEST(ComPortStatus, OldProtocolKeysMoveToTheNewKeys) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("TALUViewer.INI"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file uses CRLF line ends. MProtoData sits in another section; Andere is an unrelated key
    // that must survive.
    f.write("[Sonstige_Einstellungen]\r\nMProtoData=1\r\nAndere=5\r\n"
            "[Schnittstelle]\r\nSchnittstellennummer=3\r\nAltes_Installationsprotokoll=1\r\n");
  }
  tBreloxIniFile ini(nullptr, path);
  tTALUComPortStatus status;
  // Defaults before reading: port 1, updates off.
  EXPECT_EQ(status.PortNumber, 1);
  EXPECT_FALSE(status.Aktualisierung);
  status.ReadIni(&ini, QStringLiteral("Schnittstelle"));
  EXPECT_EQ(status.PortNumber, 3);
  EXPECT_TRUE(status.AltesDatenuebertragungsprotokoll);
  EXPECT_TRUE(status.AltesInstallationsprotokoll);
  // Reading moves MProtoData into Altes_Datenuebertragungsprotokoll of the port section and
  // deletes the old key.
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("MProtoData")));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("Andere"), 0), 5);
  status.WriteIni(&ini, QStringLiteral("Schnittstelle"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Writing keeps the existing order and appends Aktualisierung=0 and the new protocol key at the
  // end of the section.
  EXPECT_EQ(f.readAll(),
            QByteArray("[Sonstige_Einstellungen]\r\nAndere=5\r\n"
                       "[Schnittstelle]\r\nSchnittstellennummer=3\r\nAltes_Installationsprotokoll=1\r\n"
                       "Aktualisierung=0\r\nAltes_Datenuebertragungsprotokoll=1\r\n"));
}

TEST(ComPortListSettings, ReadFromBreloxIniWithDefaults) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("BRELOX.ini"));
  // No file yet: empty exclusions, method 0, events on.
  ReadComPortListSettings(path);  // no file: the defaults
  EXPECT_EQ(ComPortListSettings().Ausnahmen, QString());
  EXPECT_EQ(ComPortListSettings().Methode, 0);
  EXPECT_TRUE(ComPortListSettings().Ereignis);
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Schnittstellen]\r\nAusnahmen=1-2;5\r\nMethode=1\r\nEreignis=0\r\n");
  }
  ReadComPortListSettings(path);
  EXPECT_EQ(ComPortListSettings().Ausnahmen, QStringLiteral("1-2;5"));
  EXPECT_EQ(ComPortListSettings().Methode, 1);
  EXPECT_FALSE(ComPortListSettings().Ereignis);
  // Resets the process-wide settings so that later tests get the defaults.
  SetComPortListSettings({});
}

TEST(PortDevices, PortNumbersMapOntoLinuxDevicesAndBack) {
  struct Case { int number; const char* device; };
  // The ranges run 1–32 to ttyS0–31, 33–96 to ttyUSB0–63, 97–160 to ttyACM0–63 and 161–192 to
  // ttyAMA0–31; 0 and 193 have no device.
  const Case cases[] = {{1, "/dev/ttyS0"},     {32, "/dev/ttyS31"},   {33, "/dev/ttyUSB0"}, {96, "/dev/ttyUSB63"},
                        {97, "/dev/ttyACM0"},  {160, "/dev/ttyACM63"}, {161, "/dev/ttyAMA0"}, {192, "/dev/ttyAMA31"},
                        {0, ""},               {193, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(platform::serial::DefaultDeviceForPort(c.number), QString::fromLatin1(c.device)) << c.number;
    // The reverse mapping is checked only where a device exists.
    if (*c.device) {
      EXPECT_EQ(platform::serial::DefaultPortForDevice(QString::fromLatin1(c.device)), c.number);
    }
  }
  // A ttyUSB index past 63, or a device outside these families, maps back to 0.
  EXPECT_EQ(platform::serial::DefaultPortForDevice(QStringLiteral("/dev/ttyUSB64")), 0);
  EXPECT_EQ(platform::serial::DefaultPortForDevice(QStringLiteral("/dev/pts/3")), 0);
}
