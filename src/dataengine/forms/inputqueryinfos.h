#pragma once
// The input queries of a form print: one entry per input-prompt field of a layout, asked
// once before the first page. The list base is shared by the form print jobs and the
// data-entry sheet printing, which derive their own lists with their own Fill.
//
// Entries are sorted by the field's stored Top, then Left; an entry equal to others goes in
// front of them, so queries at one position come in the reverse order of insertion.
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class tExtFormularObject;

class tInputQueryInfo {
 public:
  explicit tInputQueryInfo(tExtFormularObject* field) : Field(field) {}
  virtual ~tInputQueryInfo() = default;
  // The prompt shown to the user; abstract here.
  virtual void GetDescription(QString& text) const;

  tExtFormularObject* Field = nullptr;  // the system-field object asked for; not owned
  QString Answer;
};

class tInputQueryInfos {
 public:
  // Constructs a list and fills it: Fill runs once the object (and its subclass) is
  // complete, so a subclass's own fields are set before it runs.
  template <class T, class... Args>
  static std::unique_ptr<T> Create(Args&&... args) {
    std::unique_ptr<T> list(new T(std::forward<Args>(args)...));
    static_cast<tInputQueryInfos*>(list.get())->Fill();
    return list;
  }
  virtual ~tInputQueryInfos();
  tInputQueryInfos(const tInputQueryInfos&) = delete;
  tInputQueryInfos& operator=(const tInputQueryInfos&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // The query at index in sort order; nil outside the list.
  tInputQueryInfo* GetInfo(int index) const;
  // The query of that field (the identical object); nil for nil or none.
  tInputQueryInfo* Find(const tExtFormularObject* field) const;
  // The query's answer; empty when the field has none.
  void GetText(const tExtFormularObject* field, QString& text) const;
  // With at least one query, asks the user through the input-query dialog. A failure is
  // shown ("Fehler beim Anzeigen des Dialogs (Eingabeaufforderung)." CR message); the
  // answers then stay as they are.
  void Execute();
  // Inserts in sort order, in front of equal entries.
  void Insert(std::unique_ptr<tInputQueryInfo> info);

 protected:
  tInputQueryInfos() = default;
  // Adds the queries of the list's layout; abstract here.
  virtual void Fill();

 private:
  std::vector<std::unique_ptr<tInputQueryInfo>> items_;
};

// The input-query dialog: shows the list modally and writes the changed answers back. The
// dataengine's widget layer installs it.
using tInputQueryDialogFn = std::function<void(tInputQueryInfos& infos)>;
void SetInputQueryDialog(tInputQueryDialogFn dialog);
