#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include "audience/PollOption.h"
#include "station/Observable.h"

namespace tw {

class PeerConnection;
class EventReport;
class ListenerServers;

// The one poll the operator runs: a title and the answer options with their vote counts, the
// editor panel of the page "Опросы", sending the poll to the service connections, and the
// votes that come back. Nothing is stored: every start begins with the start poll.
//
// It is also the item model of ListViewPoll (columns "Вариант" and "Голосов"; an option's text
// is editable in place). Options are addressed by position, 0-based, as the players send them.
// Main thread only.
class Poll : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kText = 0, kVotes, kColumnCount };
  static constexpr int kDefaultWidth[kColumnCount] = {450, 60};

  Poll(ListenerServers& listeners, EventReport& report, QObject* parent = nullptr);

  Observable<QString> PollTitle{QStringLiteral("Текст опроса")};  // Edit24 "Заголовок:"
  Observable<bool> SendPollResults{true};                         // CheckBox64
  // The selected option (-1: none); the view follows it and sets it.
  Observable<int> Selected{-1};
  // The option editor Panel19: shown or not, its text field Edit27 and number field sSpinEdit1.
  Observable<bool> EditorShown{false};
  Observable<QString> EditorText;
  Observable<int> EditorVotes{0};

  int Count() const { return static_cast<int>(options_.size()); }
  const PollOption& Option(int i) const { return options_.at(i); }
  const QList<PollOption>& Options() const { return options_; }
  bool Exists(int i) const { return i >= 0 && i < Count(); }

  // The page's commands.
  void AddOption();                         // "Добавить"
  void AddOptionText(const QString& text);  // the playlist's "Добавить как вариант опроса"
  void EditOption();    // "Редактировать": fills and shows the editor
  void ApplyEdit();     // the editor's "Редактировать", Enter
  void CloseEditor();   // "Убрать панель"
  void DeleteOption();  // "Удалить"
  void DeleteAll();     // "Очистить"
  void ResetVotes();    // "Обнулить"
  void VoteUp();        // "Увеличить голоса"
  void VoteDown();      // "Уменьшить голоса"
  void Send();          // "Отправить"
  void SetOptionText(int i, const QString& text);  // the in-place edit

  // A vote from the service port ("#0PLL"): counted, reported, answered with the results.
  void CountVote(PeerConnection& connection, const QString& number);
  // A vote from the chat port in ARCP1 ("#POLL"): reported only.
  void ReportVote(PeerConnection& connection, const QString& number);

  // The results answer "#0PLR" for the present counts.
  QString Results() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // "Редактировать" moves the keyboard focus to the editor's text field.
  void FocusEditor();

 private:
  // Reports a vote whose option exists; the option's number, or -1 when there is none.
  int ReportedOption(PeerConnection& connection, const QString& number);
  void SetVotes(int i, int votes);
  void Reset(QList<PollOption> options);

  ListenerServers& listeners_;
  EventReport& report_;
  QList<PollOption> options_;
};

}  // namespace tw
