#include <gtest/gtest.h>

#include "chat/MiniHtmlSanitizer.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

struct Case {
  QString in;
  QString out;
};

TEST(MiniHtmlSanitizerTest, KeepsOnlyTheChatsTagsInTheirSafeForm) {
  const Case cases[] = {
      // Kept, rebuilt from their names.
      {u"<b>1</b><I>2</I><u>3</u><s>4</s><sup>5</sup><sub>6</sub>"_s,
       u"<b>1</b><i>2</i><u>3</u><s>4</s><sup>5</sup><sub>6</sub>"_s},
      {u"a<br>b<hr/>c</br>"_s, u"a<br>b<hr>c"_s},
      {u"<p align=center>x</p><p align=\"evil\">y</p>"_s, u"<p align=\"center\">x</p><p>y</p>"_s},
      // Colours: six digits with or without "#", a colour rest with its "|", names.
      {u"<font color=\"#ff0000\">r</font>"_s, u"<font color=\"#FF0000\">r</font>"_s},
      {u"<font color=\"#00FF00|\">g</font>"_s, u"<font color=\"#00FF00\">g</font>"_s},
      {u"<font color=\"clGreen\">n</font>"_s, u"<font color=\"#008000\">n</font>"_s},
      {u"<font color=red size=7 face=x>n</font>"_s, u"<font color=\"red\">n</font>"_s},
      {u"<font color=\"red;background:url(x)\">n</font>"_s, u"<font>n</font>"_s},
      // Images: the ten smileys only.
      {u"<img src=\"idx:0\"><IMG SRC='idx:9'>"_s, u"<img src=\"idx:0\"><img src=\"idx:9\">"_s},
      {u"<img src=\"idx:10\"><img src=\"file:///etc/passwd\"><img src=\"http://x/y.png\">"_s,
       QString()},
      // Links: http and https only; others keep their text without the link.
      {u"<a href=\"http://example.org/?a=1&b=\"2\"\">x</a>"_s,
       u"<a href=\"http://example.org/?a=1&amp;b=\">x</a>"_s},
      {u"<a href='HTTPS://example.org'>x</a>"_s, u"<a href=\"HTTPS://example.org\">x</a>"_s},
      {u"<a href=\"javascript:alert(1)\">x</a>"_s, u"<a>x</a>"_s},
      {u"<a href=\"file:///home\">x</a><a href=\"http://a b\">y</a>"_s, u"<a>x</a><a>y</a>"_s},
      // Everything else is dropped; its content stays as text.
      {u"<blink>hey</blink>"_s, u"hey"_s},
      {u"<script>alert(1)</script>"_s, u"alert(1)"_s},
      {u"<table><tr><td>c</td></tr></table>"_s, u"c"_s},
      {u"<b onclick=\"x()\" style=\"color:red\">b</b>"_s, u"<b>b</b>"_s},
      {u"<style>*{}</style><!-- c --><?xml?>"_s, u"*{}"_s},
      // Text is escaped, character entities stay, line breaks show.
      {u"1 & 2 > 1"_s, u"1 &amp; 2 &gt; 1"_s},
      {u"1 < 2 > 0"_s, u"1  0"_s},  // "<" up to ">" is a tag, as PlainText sees it
      {u"&lt;b&gt; &amp; &#39; &#x41; &bogus"_s, u"&lt;b&gt; &amp; &#39; &#x41; &amp;bogus"_s},
      {u"a\r\nb\nc"_s, u"a<br>b<br>c"_s},
      {u"unclosed <b"_s, u"unclosed &lt;b"_s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MiniHtmlSanitizer::Sanitize(c.in), c.out) << c.in.toStdString();
  }
}

TEST(MiniHtmlSanitizerTest, PlainTextRemovesEveryTag) {
  const Case cases[] = {
      {u"<b>hi</b>"_s, u"hi"_s},
      {u"<b></b>"_s, QString()},
      {u"<font color=\"#FF0000\">a</font> <img src=\"idx:0\">b"_s, u"a b"_s},
      {u"1 < 2"_s, u"1 < 2"_s},  // an unclosed "<" stays
      {u"a > b"_s, u"a > b"_s},
      {u"<<b>>x"_s, u">x"_s},
      {u"&amp;"_s, u"&amp;"_s},  // what is relayed is never decoded
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MiniHtmlSanitizer::PlainText(c.in), c.out) << c.in.toStdString();
  }
}

TEST(MiniHtmlSanitizerTest, OnlyHttpAndHttpsLinksOpen) {
  EXPECT_TRUE(MiniHtmlSanitizer::IsOpenableLink(u"http://example.org"_s));
  EXPECT_TRUE(MiniHtmlSanitizer::IsOpenableLink(u"HTTPS://example.org/a?b"_s));
  for (const QString& href : {u"ftp://x"_s, u"file:///etc"_s, u"javascript:x"_s, u"http:x"_s,
                              u"http://a b"_s, u"idx:0"_s, QString()}) {
    EXPECT_FALSE(MiniHtmlSanitizer::IsOpenableLink(href)) << href.toStdString();
  }
}

}  // namespace
}  // namespace tw
