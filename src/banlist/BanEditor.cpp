/*
 * Carries one ban row between the editing panel and the list. StartAdd or StartEdit fills the
 * fields and sets the mode, and Apply later checks the address and appends or replaces a row
 * accordingly. The fields are copies, so the list stays unchanged until Apply.
 */
#include "banlist/BanEditor.h"

#include "banlist/BanList.h"

namespace tw {

using namespace Qt::StringLiterals;

BanEditor::BanEditor(BanList& list) : list_(list) {}

void BanEditor::StartAdd() {
  Address.Set({});
  Reason.Set({});
  ButtonCaption.Set(u"Добавить"_s);
  Title.Set(u"Добавление"_s);
  mode_ = Mode::Add;
}

void BanEditor::StartEdit(int row) {
  if (row < 0 || row >= list_.Count()) {
    return;
  }
  const BanEntry& entry = list_.Rows()[row];
  Address.Set(entry.Address);
  // The stock reason is shown as an empty field, and Apply puts it back when the field is left
  // empty.
  Reason.Set(entry.Reason == BanList::NoReason() ? QString() : entry.Reason);
  ButtonCaption.Set(u"Редактировать"_s);
  Title.Set(u"Редактирование"_s);
  mode_ = Mode::Edit;
}

const QRegularExpression& BanEditor::AddressPattern() {
  // A ban matches a connection's address as text, so "01.2.3.4" could never match one.
  static const QRegularExpression kIpv4(
      u"^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"_s);
  // Static, so the pattern is built once. "256" and "01" both fail as parts.
  return kIpv4;
}

void BanEditor::Apply(int selectedRow) {
  const QString address = Address.Get();
  if (!AddressPattern().match(address).hasMatch() || address == u"0.0.0.0"_s) {
    return;
  }
  const QString reason = Reason.Get().isEmpty() ? BanList::NoReason() : Reason.Get();
  if (mode_ == Mode::Add) {
    list_.Append({address, list_.Now(), reason});
    return;
  }
  if (selectedRow < 0 || selectedRow >= list_.Count()) {
    return;
  }
  const BanEntry& old = list_.Rows()[selectedRow];
  // The new entry, with its copy of the old date, is complete before Replace overwrites the row
  // that old refers to.
  list_.Replace(selectedRow, {address, UpdateDate.Get() ? list_.Now() : old.Date, reason});
}

}  // namespace tw
