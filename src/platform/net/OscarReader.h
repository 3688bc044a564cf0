#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace tw {

// Reads the big-endian (and the few little-endian) integers and blocks of an OSCAR message
// from bytes received. Every read checks what is left first: a read past the end reads
// nothing, returns 0 or empty and leaves the reader failed, so a parser checks ok() once at
// the end instead of after every field.
class OscarReader {
 public:
  explicit OscarReader(QByteArrayView bytes) : bytes_(bytes) {}

  quint8 U8();
  quint16 U16();
  quint32 U32();
  quint16 U16Le();
  quint32 U32Le();
  // The next n bytes (a view into the bytes given); empty and failed when fewer are left.
  QByteArrayView Take(qsizetype n);
  // Everything not read yet.
  QByteArrayView Rest();

  qsizetype Left() const { return ok_ ? bytes_.size() - pos_ : 0; }
  bool AtEnd() const { return Left() == 0; }
  bool ok() const { return ok_; }

 private:
  bool Has(qsizetype n);

  QByteArrayView bytes_;
  qsizetype pos_ = 0;
  bool ok_ = true;
};

}  // namespace tw
