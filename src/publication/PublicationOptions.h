#pragma once

#include <QString>

#include "publication/RecordContent.h"
#include "station/Observable.h"

namespace tw {

// The unstored switches of the publication: every run starts with "URL станции" and these
// texts.
struct PublicationOptions {
  static constexpr char16_t kMessageText[] =
      u"На радиостанции ведутся технические работы. Приносим свои извинения. Попробуйте "
      u"подключиться позже.";
  static constexpr char16_t kRedirectText[] =
      u"На основной радиостанции ведутся технические работы. Приносим свои извинения. Вы будете "
      u"перенаправлены на другое радио.";
  static constexpr char16_t kFailureText[] =
      u"На радиостанции произошли технические неполадки. Приносим свои извинения.";

  Observable<int> Content{int(RecordContent::Url)};                     // RecordContent
  Observable<QString> MessageText{QString::fromUtf16(kMessageText)};    // Edit20
  Observable<QString> RedirectText{QString::fromUtf16(kRedirectText)};  // Edit25
  Observable<QString> FailureText{QString::fromUtf16(kFailureText)};    // sEdit6
};

}  // namespace tw
