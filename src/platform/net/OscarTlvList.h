#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <utility>
#include <vector>

namespace tw {

class OscarReader;

// A list of TLVs as an OSCAR message carries them. Parsing fails (nullopt) when a TLV runs
// past the bytes it was read from; the reader then stands failed too.
class OscarTlvList {
 public:
  // TLVs up to the reader's end.
  static std::optional<OscarTlvList> ReadToEnd(OscarReader& reader);
  // Exactly count TLVs (a u16 count the caller has read).
  static std::optional<OscarTlvList> ReadCounted(OscarReader& reader, int count);

  // The value of the first TLV of this type; nullopt when there is none.
  std::optional<QByteArray> Find(quint16 type) const;
  bool Has(quint16 type) const { return Find(type).has_value(); }
  // A TLV holding one big-endian number; nullopt when missing or of another size.
  std::optional<quint32> Number(quint16 type) const;

 private:
  static bool ReadOne(OscarReader& reader, OscarTlvList& list);

  std::vector<std::pair<quint16, QByteArray>> entries_;
};

}  // namespace tw
