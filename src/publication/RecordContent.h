#pragma once

namespace tw {

// The four content choices of the published record, in the order the FTP page lists them.
enum class RecordContent {
  Url,       // "URL станции": the address alone
  Message,   // "Сообщение:": the station cannot be heard now
  Redirect,  // "Сообщение+URL:": a notice and the address to go to
  Failure,   // "Сбой станции:": the failure notice
};

}  // namespace tw
