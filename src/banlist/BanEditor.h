#pragma once

#include <QRegularExpression>
#include <QString>

#include "station/Observable.h"

namespace tw {

class BanList;

// The editing panel beside the ban list: add mode and edit mode, the address and reason
// fields and "Обновить дату". The shell binds its widgets to this state. Main thread only.
class BanEditor {
 public:
  enum class Mode { Add, Edit };

  explicit BanEditor(BanList& list);

  Observable<QString> Title{QStringLiteral("Добавление")};
  Observable<QString> ButtonCaption{QStringLiteral("Добавить")};
  Observable<QString> Address;  // "IP адрес:"
  Observable<QString> Reason;   // "Причина:"
  Observable<bool> UpdateDate{false};

  // The toolbar's "Добавить": empty fields, add mode. (The shell moves the focus.)
  void StartAdd();
  // A double click on a row: its fields in the editor, edit mode.
  void StartEdit(int row);
  // The editor's button. selectedRow is the list's selection (-1 when none). An address
  // that is not four parts of 0 to 255 (no leading zeros) or is "0.0.0.0" changes nothing;
  // so does edit mode without a selection.
  void Apply(int selectedRow);

  // A complete dotted IPv4 address, anchored: the address field's validator takes its
  // prefixes while the operator types, and Apply takes only a whole match.
  static const QRegularExpression& AddressPattern();

 private:
  BanList& list_;
  Mode mode_ = Mode::Add;
};

}  // namespace tw
