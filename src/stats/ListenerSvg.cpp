#include "stats/ListenerSvg.h"

#include <algorithm>
#include <array>

namespace tw {

namespace {

constexpr qint64 kDay = 24 * 3600;
constexpr qint64 kBucket = 600;
constexpr int kBuckets = int(kDay / kBucket);
// The plot inside the picture: room on the left for the scale, at the bottom for the hours.
constexpr int kLeft = 28;
constexpr int kRight = 6;
constexpr int kTop = 8;
constexpr int kBottom = 18;

QByteArray Num(double value) {
  return QByteArray::number(value, 'f', 1);
}

}  // namespace

QByteArray ListenerSvg::Escape(const QString& text) {
  QByteArray out;
  for (const char c : text.toUtf8()) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Control characters other than tab and line ends are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out += ' ';
        } else {
          out += c;
        }
    }
  }
  return out;
}

QByteArray ListenerSvg::Draw(const std::deque<ListenerSample>& samples, qint64 now, int offset,
                             const QString& station) {
  const qint64 from = now - kDay;
  std::array<int, kBuckets> most;
  most.fill(-1);
  int top = 0;
  for (const ListenerSample& s : samples) {
    if (s.time <= from || s.time > now) {
      continue;
    }
    const int i = std::min(kBuckets - 1, int((s.time - from) / kBucket));
    most[i] = std::max(most[i], s.Stream());
    top = std::max(top, s.Stream());
  }
  const int scale = std::max(top, 1);
  const double plotW = kWidth - kLeft - kRight;
  const double plotH = kHeight - kTop - kBottom;
  const auto x = [&](qint64 t) { return kLeft + plotW * double(t - from) / double(kDay); };
  const auto y = [&](int v) { return kTop + plotH * (1.0 - double(v) / scale); };

  QByteArray svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + QByteArray::number(kWidth) +
         "\" height=\"" + QByteArray::number(kHeight) + "\" viewBox=\"0 0 " +
         QByteArray::number(kWidth) + ' ' + QByteArray::number(kHeight) +
         "\" font-family=\"sans-serif\" font-size=\"10\">\n";
  const QString caption = QStringLiteral("Слушатели за 24 часа");
  svg += "<title>" +
         Escape(station.isEmpty() ? caption : QString(station + QStringLiteral(": ") + caption)) +
         "</title>\n";
  svg += "<rect x=\"" + QByteArray::number(kLeft) + "\" y=\"" + QByteArray::number(kTop) +
         "\" width=\"" + Num(plotW) + "\" height=\"" + Num(plotH) +
         "\" fill=\"none\" stroke=\"#bbb\"/>\n";
  svg += "<text x=\"" + QByteArray::number(kLeft - 3) + "\" y=\"" + QByteArray::number(kTop + 8) +
         "\" text-anchor=\"end\">" + QByteArray::number(top) + "</text>\n";
  svg += "<text x=\"" + QByteArray::number(kLeft - 3) + "\" y=\"" +
         QByteArray::number(kHeight - kBottom) + "\" text-anchor=\"end\">0</text>\n";
  // A mark at each local hour divisible by six.
  const qint64 localFrom = from + offset;
  for (qint64 mark = (localFrom / (6 * 3600) + 1) * 6 * 3600; mark <= localFrom + kDay;
       mark += 6 * 3600) {
    const double mx = x(mark - offset);
    const int hour = int((mark / 3600) % 24);
    svg += "<line x1=\"" + Num(mx) + "\" y1=\"" + QByteArray::number(kTop) + "\" x2=\"" + Num(mx) +
           "\" y2=\"" + QByteArray::number(kHeight - kBottom) + "\" stroke=\"#eee\"/>\n";
    svg += "<text x=\"" + Num(mx) + "\" y=\"" + QByteArray::number(kHeight - 5) +
           "\" text-anchor=\"middle\">" + QByteArray::number(hour).rightJustified(2, '0') +
           ":00</text>\n";
  }
  // One polyline per stretch of ten-minute spans with samples, each span a step across its
  // width (a lone span, as in a station's first minutes, is a visible dash, not a point that
  // draws nothing); a span without any (the station off) breaks the line.
  QByteArray points;
  const auto flush = [&] {
    if (!points.isEmpty()) {
      svg +=
          "<polyline fill=\"none\" stroke=\"#2a6fdb\" stroke-width=\"1.5\" "
          "stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"" +
          points.trimmed() + "\"/>\n";
      points.clear();
    }
  };
  for (int i = 0; i < kBuckets; ++i) {
    if (most[i] < 0) {
      flush();
      continue;
    }
    const qint64 start = from + qint64(i) * kBucket;
    const QByteArray level = Num(y(most[i]));
    points += Num(x(start)) + ',' + level + ' ';
    points += Num(x(std::min(start + kBucket, now))) + ',' + level + ' ';
  }
  flush();
  svg += "</svg>\n";
  return svg;
}

}  // namespace tw
