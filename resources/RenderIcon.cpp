// Build tool: renders the program's SVG icon to the PNG sizes of the hicolor icon theme.
// Usage: tw_render_icon ICON.svg OUTDIR SIZE...  (writes OUTDIR/SIZExSIZE/tonwell-station.png)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

// The exit code is 2 for wrong usage and 1 when the SVG cannot be read or a PNG cannot be written.
int main(int argc, char** argv) {
  // Set before QGuiApplication is built, since its constructor picks the platform plugin;
  // offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  // The program name counts too, so 4 means at least one size.
  if (args.size() < 4) {
    QTextStream(stderr) << "usage: tw_render_icon ICON.svg OUTDIR SIZE...\n";
    return 2;
  }
  QSvgRenderer svg(args[1]);
  if (!svg.isValid()) {
    QTextStream(stderr) << "cannot read " << args[1] << "\n";
    return 1;
  }
  for (qsizetype i = 3; i < args.size(); ++i) {
    const int size = args[i].toInt();
    const QString folder = args[2] + QStringLiteral("/%1x%1").arg(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, so whatever the drawing does not cover needs this
    // fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/tonwell-station.png"))) {
      QTextStream(stderr) << "cannot write " << folder << "\n";
      return 1;
    }
  }
  return 0;
}
