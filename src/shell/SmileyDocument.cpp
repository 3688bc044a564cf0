/*
 * Paints the chat's smileys in code and serves them to a text document as images. A resource
 * request reaches loadResource, Smiley checks the type and takes the index from the name, and
 * Picture returns the image. All pictures are drawn together on the first request and kept, so
 * Draw runs once for each index. The index is the only key between a name and its drawing, so the
 * cases in Draw must keep their numbers.
 */
#include "shell/SmileyDocument.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

#include "chat/Smileys.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

// Draws one smiley on a transparent square. The coordinates are fixed pixels that reach about 20
// and do not scale with kSize, so another size means redrawing the shapes.
QImage Draw(int index) {
  constexpr int s = SmileyDocument::kSize;
  QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const bool devil = index == 9;
  const QColor face = devil ? QColor(0xE0, 0x40, 0x30) : QColor(0xFF, 0xD8, 0x30);
  const QColor ink(0x40, 0x28, 0x10);
  if (index == 8) {  // the angel's halo
    p.setPen(QPen(QColor(0xF0, 0xC0, 0x00), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 0.5, 10, 3));
  }
  if (devil) {  // horns
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x90, 0x10, 0x10));
    p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(4, 0.5), QPointF(7.5, 4)}));
    p.drawPolygon(QPolygonF({QPointF(17, 6), QPointF(16, 0.5), QPointF(12.5, 4)}));
  }
  // The angel's head starts lower and is less tall, which leaves room for the halo above it.
  const QRectF head = index == 8 ? QRectF(2, 4, 16, 15.5) : QRectF(1.5, 2.5, 17, 17);
  p.setPen(QPen(ink, 1));
  p.setBrush(face);
  p.drawEllipse(head);

  // Eyes.
  p.setBrush(ink);
  p.setPen(Qt::NoPen);
  // Eyes and mouth are placed by shares of the head's height, so they move with the angel's lower
  // head: the eye line is at 2.5 + 17 * 0.38 = 8.96 for the others and 4 + 15.5 * 0.38 = 9.89 for
  // the angel.
  const double ey = head.top() + head.height() * 0.38;
  if (index == 5) {  // O_O: wide open
    p.setBrush(Qt::white);
    p.setPen(QPen(ink, 1));
    p.drawEllipse(QPointF(7, ey), 2.6, 2.6);
    p.drawEllipse(QPointF(13, ey), 2.6, 2.6);
    p.setBrush(ink);
    p.drawEllipse(QPointF(7, ey), 1, 1);
    p.drawEllipse(QPointF(13, ey), 1, 1);
  } else if (index == 2) {  // ;-) winks
    p.drawEllipse(QPointF(7, ey), 1.3, 1.6);
    p.setPen(QPen(ink, 1.3));
    p.drawLine(QPointF(11.5, ey), QPointF(14.5, ey));
  } else {
    p.drawEllipse(QPointF(7, ey), 1.3, 1.6);
    p.drawEllipse(QPointF(13, ey), 1.3, 1.6);
  }

  // Mouth.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
  const double my = head.top() + head.height() * 0.68;
  QPainterPath mouth;
  switch (index) {
    case 1:  // :-(
    case 4:  // :'(
      // The y axis points down, so ends at my + 2 with the control point at my - 2 bend the line
      // into a frown.
      mouth.moveTo(6, my + 2);
      mouth.quadTo(10, my - 2, 14, my + 2);
      break;
    case 3: {  // :-D
      p.setBrush(Qt::white);
      // The grin is a filled shape of its own; mouth stays empty, and the common drawPath below
      // adds nothing.
      QPainterPath grin;
      grin.moveTo(5.5, my - 1.5);
      grin.quadTo(10, my + 6, 14.5, my - 1.5);
      grin.closeSubpath();
      p.drawPath(grin);
      break;
    }
    case 5:  // O_O
      p.drawEllipse(QPointF(10, my + 0.5), 1.6, 1.8);
      break;
    case 6:  // :-[ embarrassed: flat mouth, red cheeks
      mouth.moveTo(7, my + 0.5);
      mouth.lineTo(13, my + 0.5);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xF0, 0x70, 0x70, 0xB0));
      p.drawEllipse(QPointF(5, my - 1), 1.8, 1.2);
      p.drawEllipse(QPointF(15, my - 1), 1.8, 1.2);
      // Brush and pen are put back because the drawPath after the switch strokes the mouth with
      // them.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
      break;
    case 7:  // :-P
      mouth.moveTo(6, my);
      mouth.lineTo(14, my);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xE0, 0x50, 0x60));
      // Drawn before the mouth line, which then covers the tongue's upper edge.
      p.drawRoundedRect(QRectF(9, my, 4, 4.5), 2, 2);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
      break;
    default:  // :-) and the angel's and the devil's smile
      mouth.moveTo(5.5, my - 1);
      mouth.quadTo(10, my + 4, 14.5, my - 1);
  }
  p.drawPath(mouth);
  if (index == 4) {  // the tear
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x90, 0xF0));
    p.drawEllipse(QPointF(5.5, ey + 3.5), 1.2, 1.8);
  }
  return image;
}

}  // namespace

// The static array is filled on the first call, and later calls return a cheap shared copy. An
// index outside the range gives a null image.
QImage SmileyDocument::Picture(int index) {
  static const std::array<QImage, Smileys::kCount> pictures = [] {
    std::array<QImage, Smileys::kCount> all;
    for (int i = 0; i < Smileys::kCount; ++i) {
      all[i] = Draw(i);
    }
    return all;
  }();
  return index >= 0 && index < Smileys::kCount ? pictures[index] : QImage();
}

// Accepts only image requests named "idx:" plus one digit: "idx:7" has five characters, and '7' -
// '0' gives picture 7. Other requests get an invalid variant.
QVariant SmileyDocument::Smiley(int type, const QUrl& name) {
  const QString text = name.toString();
  if (type != QTextDocument::ImageResource || text.size() != 5 || !text.startsWith(u"idx:") ||
      text[4] < u'0' || text[4] > u'9') {
    return QVariant();
  }
  return Picture(text[4].unicode() - u'0');
}

// The base class's loader is not called, so a file name in the text loads nothing here.
QVariant SmileyDocument::loadResource(int type, const QUrl& name) {
  return Smiley(type, name);
}

}  // namespace tw
