#pragma once
// The computation of formula fields. The formula language lives with the master data, above
// this folder; the typed user data reaches it through this provider, which the master data
// installs at start-up (InstallMasterdataHooks). Without a provider no formula can be
// computed.
#include <QString>
#include <cstdint>

class tDataValue;
class tStreamable;

class tClassFormulaProvider {
 public:
  virtual ~tClassFormulaProvider() = default;
  // Compiles formulaText as the formula of the field captioned targetCaption of class
  // classNo and, when that succeeds, calculates it on data into value. 0 or an error code.
  virtual int Calculate(uint16_t classNo, const QString& targetCaption,
                        const QString& formulaText, tDataValue* value, tStreamable* data) const = 0;
  // The message and the short name of an error code of Calculate.
  virtual QString ErrorText(int code) const = 0;
  virtual QString ErrorShort(int code) const = 0;
};

// Installs the provider (not owned; nullptr removes it).
void SetClassFormulaProvider(const tClassFormulaProvider* provider);
const tClassFormulaProvider* ClassFormulaProvider();
