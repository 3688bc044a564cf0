#pragma once

#include <QString>

#include "station/Observable.h"

namespace tw {

// The four notice texts of "Текст уведомлений", quoted into several messages. The operator
// may edit them in place; they are not stored, so every run starts with these.
struct NoticeTexts {
  Observable<QString> NoticeWarning{QStringLiteral("Ведите себя прилично в чате")};
  Observable<QString> NoticeChatDisabled{QStringLiteral("Отправка сообщений запрещена")};
  Observable<QString> NoticeBanned{QStringLiteral("Вы заблокированы!")};
  Observable<QString> NoticeEmptyMessage{QStringLiteral("Отправка пустых сообщений запрещена")};

  static constexpr int kCount = 4;
  // Row i of the list: its text state and its description column.
  Observable<QString>& Text(int row);
  static QString Description(int row);
};

inline Observable<QString>& NoticeTexts::Text(int row) {
  switch (row) {
    case 0:
      return NoticeWarning;
    case 1:
      return NoticeChatDisabled;
    case 2:
      return NoticeBanned;
    default:
      return NoticeEmptyMessage;
  }
}

inline QString NoticeTexts::Description(int row) {
  switch (row) {
    case 0:
      return QStringLiteral("Предупреждение");
    case 1:
      return QStringLiteral("Чат недоступен");
    case 2:
      return QStringLiteral("Бан по IP адресу");
    default:
      return QStringLiteral("Пустые сообщения");
  }
}

}  // namespace tw
