#pragma once
// The master-data application object: the application object of the programs that work with
// master data. It adds the master-data and calculation folders and the event that tells the
// main window the master data were loaded again after the master-data folder changed.
//
// The master data themselves (time kinds, catalogues, the data-description dictionary) are
// loaded by their own units once they exist; until then a change of the master-data folder
// only fires the event.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "dataengine/btrieveapp.h"
#include "masterdata/stammappaccess.h"

class tStammApp : public tBtrieveApp, public tStammAppAccess {
 public:
  // The first six arguments go to the frame's application object; `dictionaryWritable`
  // is kept for the data-description dictionary.
  tStammApp(tBreloxAppParams params, std::function<void(tStammApp*)> onStammdatenLoaded,
            uint8_t dictionaryWritable);
  ~tStammApp() override;

  void PathSettingsChanged(int32_t changedKinds) override;
  // Creates, reloads or frees the data-description dictionary for the master-data folder.
  void UpdateClassDictionary();
  bool GetLongCodes() const override { return LongCodes; }
  void SetLongCodes(bool value) override { LongCodes = value; }

  // The folder of search-path kind 1 (master data) and of kind 128 (calculation data) of
  // the current setting, with a trailing separator; empty without path settings.
  QString GetStammdatenPfad() const override;
  QString GetKalkDatenPfad() const;

  // What the master-data models ask (installed as their access while the object lives).
  bool IsEditionVariant1() const override { return tBreloxApp::IsEditionVariant1(); }
  bool IsEditionVariant2() const override { return tBreloxApp::IsEditionVariant2(); }
  bool IsEditionVariant3() const override { return tBreloxApp::IsEditionVariant3(); }
  QString GetExePath() const override { return tBreloxApp::GetExePath(); }

  std::function<void(tStammApp*)> OnStammdatenLoaded;
  std::function<void(tStammApp*)> OnKalkdatenChanged;
  uint8_t DictionaryWritable = 0;
  bool LongCodes = false;
};

// The application object typed as the master-data application (nullptr outside its life).
tStammApp* StammApp();
void SetStammApp(tStammApp* app);

// Makes the master-data application object and runs the start, between the trace lines
// "· tStammApp.Create ..." and "· ... tStammApp.Create". A failed start is reported only
// through the start-failed flag.
std::unique_ptr<tStammApp> CreateStammApp(tBreloxAppParams params,
                                          std::function<void(tStammApp*)> onStammdatenLoaded,
                                          uint8_t dictionaryWritable);
