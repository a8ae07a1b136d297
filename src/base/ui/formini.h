#pragma once
// Remembers a form's size, position and window state between runs. The component sits on
// the form's events (show, activation, hide, close, resize) in front of the form's own
// handling, restores the stored values when the form is shown and stores them when it is
// closed or hidden. The values live in the application's settings file in a section per
// screen resolution ("FORMINI_<width>_<height>") that all users share; keys are the form's
// class name followed by "_Width", "_Height", "_Top", "_Left" and "_WindowState".
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

// (No meta-object of its own: the base library is built without the meta-object compiler.)
class TFormIni : public QObject {
 public:
  enum What : uint8_t { Size = 1, Location = 2, State = 4 };
  // The form is the owner; the component is its child and watches its events.
  explicit TFormIni(QWidget* form);
  ~TFormIni() override;

  uint8_t WhatToSave = Size | Location | State;

  QString SectionName() const { return section_; }
  // The key prefix: the form's class name.
  QString FormName() const;

  // The remembered normal bounds and flags (read by tests).
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Closed = false;
  bool FirstActivation = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onShow();
  void onActivate();
  void onResize();
  void save();
  void restore();

  QPointer<QWidget> form_;
  QString section_;
  int32_t storedState_ = 0;
};
