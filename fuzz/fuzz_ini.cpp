// IniFile over any bytes: parsing, reading, writing and writing out must never fail, and what
// is written out must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/ini/IniFile.h"

using namespace Qt::StringLiterals;

namespace {

// Names of the real file: sections and keys a station reads, in the spelling it uses.
struct Name {
  QStringView section;
  QStringView key;
};
constexpr Name kNames[] = {
    {u"Radio", u"Port"},  {u"Radio", u"RadioName"}, {u"Radio", u"Share"},     {u"General", u"VBR"},
    {u"Chat", u"Enable"}, {u"ICQ", u"CAdd"},        {u"Content", u"Bitrate"}, {u"", u"Port"},
};

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  tw::IniFile ini;
  ini.Parse(bytes);

  QString values[std::size(kNames)];
  for (size_t i = 0; i < std::size(kNames); ++i) {
    const Name& n = kNames[i];
    values[i] = ini.ReadString(n.section, n.key, u"\001missing"_s);
    Check(values[i].size() <= tw::IniFile::kMaxValueLength);
    const int number = ini.ReadInteger(n.section, n.key, -12345);
    int parsed = 0;
    Check(tw::IniFile::ParseInteger(values[i], &parsed) ? number == parsed : number == -12345);
    Check(ini.ReadBool(n.section, n.key, true) == (number != 0));
  }

  // Written out and read again, every value is what it was.
  const QByteArray out = ini.ToBytes();
  tw::IniFile again;
  again.Parse(out);
  for (size_t i = 0; i < std::size(kNames); ++i) {
    Check(again.ReadString(kNames[i].section, kNames[i].key, u"\001missing"_s) == values[i]);
  }
  Check(again.ToBytes() == out);

  // A write changes its own key only.
  again.WriteString(u"Radio", u"Port", u"8000"_s);
  again.WriteString(u"Fuzz", u"New", u"value"_s);
  Check(again.ReadString(u"Radio", u"Port", {}) == u"8000"_s);
  Check(again.ReadString(u"fuzz", u"new", {}) == u"value"_s);
  for (size_t i = 1; i < std::size(kNames); ++i) {
    Check(again.ReadString(kNames[i].section, kNames[i].key, u"\001missing"_s) == values[i]);
  }
  return 0;
}
