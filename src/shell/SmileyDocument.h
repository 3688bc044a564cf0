#pragma once

#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace tw {

// A rich-text document that finds the ten smiley pictures (the image list Smiles1) under
// "idx:0" to "idx:9" and nothing else: no file, no network, no other resource is ever
// loaded for a listener's text.
class SmileyDocument : public QTextDocument {
  Q_OBJECT
 public:
  using QTextDocument::QTextDocument;

  static constexpr int kSize = 20;  // pixels, square

  // The picture for "idx:N", or a null variant for any other name.
  static QVariant Smiley(int type, const QUrl& name);
  static QImage Picture(int index);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace tw
