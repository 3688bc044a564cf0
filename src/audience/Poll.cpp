/*
 * Runs one poll as a table model: the operator edits the options and sends them out, and votes
 * from the players raise the counts. Commands for a single option act on the row in Selected and
 * do nothing when it names no option. Text and vote changes go through SetOptionText and SetVotes,
 * which tell the views only of real changes; row changes are wrapped in the model's begin and end
 * calls. A service vote runs from ReportedOption through Stepped and SetVotes to Results, while a
 * chat vote stops after the report.
 */
#include "audience/Poll.h"

#include <limits>
#include <utility>
#include <vector>

#include "chat/Arcp.h"
#include "chat/ListenerServers.h"
#include "chat/PeerConnection.h"
#include "platform/text/TextToInt.h"
#include "report/EventReport.h"
#include "report/ReportText.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

QList<PollOption> StartOptions() {
  QList<PollOption> options;
  for (int i = 1; i <= 4; ++i) {
    options.append({u"Вариант №"_s + QString::number(i), 0});
  }
  return options;
}

// One vote more or less, held at the int bounds: a flood of votes must not wrap a count.
int Stepped(int votes, int step) {
  // The tests are exact for steps of 1 and -1, the only ones used here; a larger step could still
  // pass a bound. At the maximum, one more vote returns the maximum again.
  if ((step > 0 && votes == std::numeric_limits<int>::max()) ||
      (step < 0 && votes == std::numeric_limits<int>::min())) {
    return votes;
  }
  return votes + step;
}

}  // namespace

Poll::Poll(ListenerServers& listeners, EventReport& report, QObject* parent)
    : QAbstractTableModel(parent),
      listeners_(listeners),
      report_(report),
      options_(StartOptions()) {}

void Poll::Reset(QList<PollOption> options) {
  beginResetModel();
  options_ = std::move(options);
  endResetModel();
}

void Poll::AddOption() {
  AddOptionText(QString());
}

void Poll::AddOptionText(const QString& text) {
  // The new row's number is the count before the append: with four options, row 4 is announced as
  // both first and last.
  beginInsertRows(QModelIndex(), Count(), Count());
  options_.append({text, 0});
  endInsertRows();
}

void Poll::EditOption() {
  const int i = Selected.Get();
  if (!Exists(i)) {
    return;
  }
  // The fields are filled before the panel is shown, and the focus is asked for last, when the
  // panel is already marked as shown.
  EditorText.Set(options_.at(i).Text);
  EditorVotes.Set(options_.at(i).Votes);
  EditorShown.Set(true);
  emit FocusEditor();
}

void Poll::ApplyEdit() {
  const int i = Selected.Get();
  if (!Exists(i)) {
    return;
  }
  SetOptionText(i, EditorText.Get());
  SetVotes(i, EditorVotes.Get());
  EditorShown.Set(false);
}

void Poll::CloseEditor() {
  EditorShown.Set(false);
}

void Poll::DeleteOption() {
  const int i = Selected.Get();
  if (!Exists(i)) {
    return;
  }
  beginRemoveRows(QModelIndex(), i, i);
  options_.removeAt(i);
  endRemoveRows();
  // Later options have moved up one place, so the old number would now name another option or
  // none.
  Selected.Set(-1);
}

void Poll::DeleteAll() {
  Reset({});
  Selected.Set(-1);
}

void Poll::ResetVotes() {
  for (int i = 0; i < Count(); ++i) {
    SetVotes(i, 0);
  }
}

void Poll::VoteUp() {
  if (Exists(Selected.Get())) {
    SetVotes(Selected.Get(), Stepped(options_.at(Selected.Get()).Votes, 1));
  }
}

void Poll::VoteDown() {
  if (Exists(Selected.Get())) {
    SetVotes(Selected.Get(), Stepped(options_.at(Selected.Get()).Votes, -1));
  }
}

void Poll::Send() {
  QStringList texts;
  for (const PollOption& option : std::as_const(options_)) {
    texts << option.Text;
  }
  ListenerServers& listeners = listeners_;
  listeners.Service().SendToAll(
      Arcp::Poll(listeners.Options.Dialect.Get(), PollTitle.Get(), texts));
}

void Poll::SetOptionText(int i, const QString& text) {
  if (!Exists(i) || options_.at(i).Text == text) {
    return;
  }
  options_[i].Text = text;
  emit dataChanged(index(i, kText), index(i, kText));
}

void Poll::SetVotes(int i, int votes) {
  // Precondition: i names an existing option, since at() is reached without a check. Callers test
  // it first or loop within Count().
  if (options_.at(i).Votes == votes) {
    return;
  }
  options_[i].Votes = votes;
  emit dataChanged(index(i, kVotes), index(i, kVotes));
}

int Poll::ReportedOption(PeerConnection& c, const QString& number) {
  const int n = TextToInt(number);
  // Positions start at 0: with four options a parsed 3 is the last one, and 4 ends here with -1
  // and no report.
  if (!Exists(n)) {
    return -1;
  }
  report_.Add(ReportCategory::PollVote,
              ReportText::PollVote(c.Address(), number, options_.at(n).Text));
  return n;
}

void Poll::CountVote(PeerConnection& c, const QString& number) {
  const int n = ReportedOption(c, number);
  if (n < 0) {
    return;
  }
  // The count rises before the results are built, so the answer includes this vote: 3 becomes 4,
  // and 4 is sent.
  SetVotes(n, Stepped(options_.at(n).Votes, 1));
  if (SendPollResults.Get()) {
    listeners_.Service().SendTo(c, Results());
  }
}

void Poll::ReportVote(PeerConnection& c, const QString& number) {
  ReportedOption(c, number);
}

QString Poll::Results() const {
  std::vector<std::pair<QString, int>> counts;
  counts.reserve(options_.size());
  for (const PollOption& option : options_) {
    counts.emplace_back(option.Text, option.Votes);
  }
  return Arcp::PollResults(counts);
}

int Poll::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no child rows.
  return parent.isValid() ? 0 : Count();
}

int Poll::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant Poll::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !Exists(index.row()) ||
      (role != Qt::DisplayRole && role != Qt::EditRole)) {
    return {};
  }
  const PollOption& option = options_.at(index.row());
  return index.column() == kText ? QVariant(option.Text) : QVariant(QString::number(option.Votes));
}

bool Poll::setData(const QModelIndex& index, const QVariant& value, int role) {
  // An invalid index has column -1 and so fails the column test. Vote counts cannot be typed into
  // the table.
  if (role != Qt::EditRole || index.column() != kText || !Exists(index.row())) {
    return false;
  }
  SetOptionText(index.row(), value.toString());
  return true;
}

Qt::ItemFlags Poll::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == kText) {
    f |= Qt::ItemIsEditable;
  }
  return f;
}

QVariant Poll::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return {};
  }
  return section == kText ? u"Вариант"_s : u"Голосов"_s;
}

}  // namespace tw
