#pragma once

#include <QString>
#include <vector>

#include "platform/Result.h"
#include "stats/ListenerSample.h"

namespace tw {

// "Экспорт…": a period's minutes as a listener history file of their own (the header and one
// line a minute, times in this machine's time zone), written whole or not at all.
//
// Thread contract: stateless, any thread.
class HistoryExport {
 public:
  static Result Write(const QString& path, const std::vector<ListenerSample>& samples);
};

}  // namespace tw
