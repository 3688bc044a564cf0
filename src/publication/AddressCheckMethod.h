#pragma once

namespace tw {

// "Метод проверки соединения", in the order the connection page lists them.
enum class AddressCheckMethod {
  None,    // "Не использовать": nothing runs
  Normal,  // "Обычный": publish every 10 s (and every 60 s on a dial-up link)
  PageLoad,  // "Загрузка страницы": probe a web page every 5 s, upload when the link returns
  Changes,  // "Проверка изменений": every 5 s while playing, publish a changed address
};

}  // namespace tw
