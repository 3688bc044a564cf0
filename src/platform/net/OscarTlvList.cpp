/*
 * Reads type-length-value entries from a shared OscarReader into a list kept in wire order, then
 * looks them up by type. Both readers go through ReadOne and leave the cursor after the last entry
 * read.
 */
#include "platform/net/OscarTlvList.h"

#include "platform/net/OscarReader.h"

namespace tw {

bool OscarTlvList::ReadOne(OscarReader& reader, OscarTlvList& list) {
  const quint16 type = reader.U16();
  const quint16 length = reader.U16();
  const QByteArrayView value = reader.Take(length);
  // Checked before storing, so a cut-off TLV never enters the list. One to three stray bytes at
  // the end fail here as well.
  if (!reader.ok()) {
    return false;
  }
  list.entries_.emplace_back(type, value.toByteArray());
  return true;
}

std::optional<OscarTlvList> OscarTlvList::ReadToEnd(OscarReader& reader) {
  OscarTlvList list;
  while (reader.ok() && !reader.AtEnd()) {
    if (!ReadOne(reader, list)) {
      return std::nullopt;
    }
  }
  // A failed reader also reports AtEnd, so the loop may never run; without this check it would
  // pass for an empty list.
  if (!reader.ok()) {
    return std::nullopt;
  }
  return list;
}

std::optional<OscarTlvList> OscarTlvList::ReadCounted(OscarReader& reader, int count) {
  OscarTlvList list;
  for (int i = 0; i < count; ++i) {
    if (!ReadOne(reader, list)) {
      return std::nullopt;
    }
  }
  if (!reader.ok()) {
    return std::nullopt;
  }
  return list;
}

std::optional<QByteArray> OscarTlvList::Find(quint16 type) const {
  for (const auto& [t, value] : entries_) {
    if (t == type) {
      return value;
    }
  }
  return std::nullopt;
}

std::optional<quint32> OscarTlvList::Number(quint16 type) const {
  const std::optional<QByteArray> value = Find(type);
  if (!value || (value->size() != 1 && value->size() != 2 && value->size() != 4)) {
    return std::nullopt;
  }
  quint32 n = 0;
  for (const char c : *value) {
    // Bytes 01 0A give 1 * 256 + 10 = 266. The uchar cast keeps bytes from 0x80 up from being
    // sign-extended over the higher bits.
    n = (n << 8) | static_cast<uchar>(c);
  }
  return n;
}

}  // namespace tw
