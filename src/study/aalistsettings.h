#pragma once
// The column choice of the sequence-section list printout: 22 columns of fixed width (0.1
// mm), fitted to the printable width of the application's printer, and the check boxes a
// dialog binds to the columns. Not stored; the main window reads and writes the choice in
// section "Einstellungen_Ablaufabschnittliste" of the settings file.
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QAbstractButton;

inline constexpr int kAAListSpalten = 22;
inline constexpr const char* kAAListSection = "Einstellungen_Ablaufabschnittliste";

class tAAListSettings {
 public:
  // Orientation 0, two decimals, no column chosen.
  tAAListSettings() = default;
  ~tAAListSettings();
  tAAListSettings(const tAAListSettings&) = delete;
  tAAListSettings& operator=(const tAAListSettings&) = delete;

  // The settings key and the fixed width of column 0..21 (empty / 0 for another column).
  static QString GetSpaltenKey(int col);
  static uint16_t GetSpaltenBreite(int col);

  uint8_t GetOrientation() const { return Orientation; }
  // On a change: stores it and fits the columns.
  void SetOrientation(uint8_t orientation);

  bool IsSpalte(int col) const;
  // Chooses or drops a column (another number does nothing), then OnChange.
  void SetSpalte(int col, bool chosen);
  // The sum of the widths of the chosen columns.
  uint16_t GetBelegteBreite() const;
  bool HasSpalten() const;

  // The printer's client width when its orientation is that of the settings, else its
  // client height.
  int32_t GetDruckbreite() const;
  // While the chosen columns are at least as wide as the printable width, drops them from
  // column 21 down until they are no wider. True when they fitted before.
  bool CheckBreite();
  // (printable width - occupied width) / 100 in centimetres, "%2.2f".
  QString GetRestBreiteStr() const;

  // Binds the 22 check boxes to the columns (nil entries stay unbound): each shows its
  // column's choice, and a click stores its state and updates which boxes are enabled. The
  // boxes are not owned; one that is destroyed counts as unbound.
  void BindCheckBoxes(const std::array<QAbstractButton*, kAAListSpalten>& boxes);
  void UnbindCheckBoxes();
  // Checked boxes are enabled; an unchecked one only when its column would still fit.
  void UpdateEnabled();

  uint8_t Orientation = 0;
  uint8_t Kommastellen = 2;
  uint8_t AusreisserAusblenden = 0;
  std::function<void(tAAListSettings*)> OnChange;
  std::array<uint8_t, kAAListSpalten> Spalten{};

 private:
  void OnCheckBoxClicked(QAbstractButton* box);

  std::array<QPointer<QAbstractButton>, kAAListSpalten> Controls;
  std::array<QMetaObject::Connection, kAAListSpalten> Connections;
};
