#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "foundation/xml/xml_node.h"
#include "foundation/xml_flat.h"
#include "platform/text_codec.h"

namespace {

using namespace std::string_literals;

using xmltest::flat;

std::string narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// A document, the failure reading it gives, and the tree it reads as.
struct TreeCase {
  std::u16string input;
  XmlLoadFailure failure;
  std::u16string tree;  // written without indentation; empty: no tree
};

// Reads each case's document and checks its failure and tree; a tree is kept
// exactly when the reading succeeded or only an end tag was missing.
void expectTrees(std::initializer_list<TreeCase> cases) {
  for (const TreeCase& c : cases) {
    XmlParseResult result = XmlNode::parseText(c.input);
    SCOPED_TRACE(narrow(c.input));
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(flat(result.tree), c.tree);
    const bool kept = c.failure == XmlLoadFailure::kNone || c.failure == XmlLoadFailure::kMissingEndTag;
    EXPECT_EQ(result.tree.isValid(), kept);
  }
}

TEST(XmlReaderTest, ReadsTreesAndReportsFailures) {
  using F = XmlLoadFailure;
  expectTrees({
      // Text before a child is trimmed; text up to an end tag is kept whole.
      {u"<a> x <b/></a>", F::kNone, u"<a>x<b/></a>"},
      {u"<a> x </a>", F::kNone, u"<a> x </a>"},
      {u"<a><b/>\n y </a>", F::kNone, u"<a><b/>\n y </a>"},
      {u"<a></a>", F::kNone, u"<a></a>"},
      {u"<a/>", F::kNone, u"<a/>"},
      {u"<a>  </a>", F::kNone, u"<a>  </a>"},
      {u"<a b></a>", F::kNone, u"<a b/>"},  // no content start after a bare name
      // Quotes, "=", ">" and "/>" in content are text; capitals in entities.
      {u"<a>\"q\" = x > y/>z 'u</a>", F::kNone,
       u"<a>&quot;q&quot; = x &gt; y/&gt;z &apos;u</a>"},
      {u"<a>&LT;&AMP;&Quot;&#x41;&#X42;&#67;</a>", F::kNone, u"<a>&lt;&amp;&quot;ABC</a>"},
      // Attributes: quoted, unquoted, without value; entities decoded.
      {u"<a b c=\"1 &gt; 0\" d='2' e=3 f/>", F::kNone, u"<a b c=\"1 &gt; 0\" d=\"2\" e=\"3\" f/>"},
      {u"<a p = \"1\" q='a long value &amp; more' r s=\"2\" t=3/>", F::kNone,
       u"<a p=\"1\" q=\"a long value &amp; more\" r s=\"2\" t=\"3\"/>"},
      // A tag of plain attributes but one, which is stored as it needs.
      {u"<a p=\"it's\" q='x &amp; y' r='say \"z\"' s=\"2\"/>", F::kNone,
       u"<a p=\"it&apos;s\" q=\"x &amp; y\" r=\"say &quot;z&quot;\" s=\"2\"/>"},
      {u"<a p=\"1\" \u00e9=\"2\" r=\"3\"/>", F::kNone, u"<a p=\"1\" \u00e9=\"2\" r=\"3\"/>"},
      {u"<a p=\"1\" q\u00d7=\"2\" r=\"3\"/>", F::kBadName, u""},
      {u"<a p=\"1\" q=\"&bad;\" r=\"3\"/>", F::kBadEntity, u""},
      {u"<a x=\"<\"/>", F::kUnexpectedToken, u""},
      {u"<a p=\"1\" x=\"<\"/>", F::kUnexpectedToken, u""},
      {u"<a =\"1\"/>", F::kUnexpectedToken, u""},
      {u"<a", F::kUnexpectedToken, u""},
      // Clear sections open in any case, close exactly, keep their content.
      {u"<a><pre>x</PRE></a>", F::kNone, u"<a><PRE>x</PRE></a>"},
      {u"<a><pre>x</pre></a>", F::kUnterminatedSection, u""},
      {u"<a><![CDATA[x", F::kUnterminatedSection, u""},
      {u"<a> t <!-- &bogus; <b> --></a>", F::kNone, u"<a>t<!-- &bogus; <b> --></a>"},
      {u"<!DOCTYPE r [<!ELEMENT r ANY>]><r/>", F::kNone, u"<!DOCTYPE r [<!ELEMENT r ANY>]><r/>"},
      {u"<!DOCTYPE r [<!ELEMENT r ANY>", F::kUnterminatedSection, u""},
      // Tags whose second character some section opens with, and others.
      {u"<a><sheet/><scripts/><script>x</Script><p/><Pre>y</PRE><!---></a>", F::kUnterminatedSection, u""},
      {u"<a><sheet/><scripts/><script>x</Script><p/><Pre>y</PRE><!x/></a>", F::kBadName, u""},
      {u"<a><sheet/><scripts/><script>x</Script><p/><Pre>y</PRE><!-- c --></a>", F::kNone,
       u"<a><sheet/><scripts/><Script>x</Script><p/><PRE>y</PRE><!-- c --></a>"},
      // Entities.
      {u"<a>&bogus;</a>", F::kBadEntity, u""},
      {u"<a>&#x41</a>", F::kBadEntity, u""},
      {u"<a>&#;</a>", F::kBadEntity, u""},
      {u"<a>&#0;</a>", F::kNone, u"<a>&#0;</a>"},  // the zero character, as it is written
      {u"<a v=\"&#x0;\">&#00;</a>", F::kNone, u"<a v=\"&#0;\">&#0;</a>"},
      {u"<a>&#12a;</a>", F::kBadEntity, u""},
      {u"<a>a & b</a>", F::kBadEntity, u""},
      {u"<a v=\"&x;\"/>", F::kBadEntity, u""},
      {u"<a>&#x110000;</a>", F::kNone, u"<a>\uFFFD</a>"},
      {u"<a>&#xD800;</a>", F::kNone, u"<a>\uFFFD</a>"},
      {u"<a>&#99999999999999999999;</a>", F::kNone, u"<a>\uFFFD</a>"},
      {u"<a>&#x1F600;</a>", F::kNone, u"<a>\U0001F600</a>"},
      // Tags.
      {u"<a></b>", F::kUnmatchedEndTag, u""},
      {u"<>", F::kMissingTagName, u""},
      {u"<a></a x>", F::kBadEndTag, u""},
      {u"<a></>", F::kBadEndTag, u""},
      {u"<a></A >", F::kNone, u"<a></a>"},
      // Names: only XML names are read, so that every name read can be written
      // and read again.
      {u"<settings \"=s>x</settings>", F::kBadName, u""},
      {u"<?f\n\"=s>", F::kBadName, u""},
      {u"<\r//>", F::kBadName, u""},
      {u"<1a/>", F::kBadName, u""},
      {u"<a 1b=\"x\"/>", F::kBadName, u""},
      {u"<a b 1c/>", F::kBadName, u""},
      {u"<a b c d=e %/>", F::kBadName, u""},
      {u"<a></1a>", F::kBadName, u""},
      // ASCII characters either side of the ranges of name characters.
      {u"<a b@c=\"1\"/>", F::kBadName, u""},
      {u"<a b`c=\"1\"/>", F::kBadName, u""},
      {u"<a x=\"1\" b[c='2'/>", F::kBadName, u""},
      {u"<a x=\"1\" {b='2'/>", F::kBadName, u""},
      {u"<a Az=\"1\" _0=\"2\" :.-=\"3\" Zz9=\"4\"/>", F::kNone, u"<a Az=\"1\" _0=\"2\" :.-=\"3\" Zz9=\"4\"/>"},
      {u"<?xml?><r/>", F::kNone, u"<?xml?><r/>"},
      {u"<_x:y-z.1 \u00e9\u00b7='1'><\u00fcber/></_x:y-z.1>", F::kNone,
       u"<_x:y-z.1 \u00e9\u00b7=\"1\"><\u00fcber/></_x:y-z.1>"},
      {u"<\U00010000/>", F::kNone, u"<\U00010000/>"},
      {u"<a\U000F0000/>", F::kBadName, u""},
      // Elements left open: the tree is kept.
      {u"<a><b></b>", F::kMissingEndTag, u"<a><b></b></a>"},
      {u"<a><b>x</a>", F::kMissingEndTag, u"<a><b>x</b></a>"},
      {u"<a><b><c></a><d/>", F::kMissingEndTag, u"<a><b><c/></b></a><d/>"},
      // The top node: the declaration, the root element, or a nameless node.
      {u"<?xml version=\"1.0\"?>\n<r/>", F::kNone, u"<?xml version=\"1.0\"?><r/>"},
      {u"<?xml version=1.0?><r/>", F::kNone, u"<?xml version=\"1.0\"?><r/>"},
      {u"<?xml v/>\n<r/>", F::kNone, u"<?xml v?><r/>"},
      {u"<?xml/>\n<r/>", F::kNone, u"<?xml?><r/>"},
      {u"<!-- c --><r/>", F::kNone, u"<!-- c --><r/>"},
      {u"<r/><s/>", F::kNone, u"<r/><s/>"},
      // A declaration holds the rest of the document: it stands outside
      // every element and declaration, and no end tag closes it.
      {u"<a><?d?></a>", F::kNestedDeclaration, u""},
      {u"<a><?d></d></a>", F::kNestedDeclaration, u""},
      {u"<?xml?><a><b/><?d/></a>", F::kNestedDeclaration, u""},
      {u"\u00e4<?x><?x>", F::kNestedDeclaration, u""},
      {u"<?xml?><?xml-stylesheet?><r/>", F::kNestedDeclaration, u""},
      {u"e<?pi>c</pi>", F::kUnmatchedEndTag, u""},
      {u"<?xml?><a></xml>", F::kUnmatchedEndTag, u""},
      {u"<?xml?><a><b></b></xml>", F::kUnmatchedEndTag, u""},
      {u"<r/><?pi a?>t", F::kNone, u"<r/><?pi a?>t"},
      {u"", F::kNone, u""},
      {u"<a>x</a>\0<b/>"s, F::kNone, u"<a>x</a>"},  // the text ends at a zero
      {u"<abcdefgh>x</abcdefgh>\0<b/>"s, F::kNone, u"<abcdefgh>x</abcdefgh>"},
  });
}

// The line of a failure is where the parser met it: an element left open is
// reported at the first end tag that did not close it, else at the end; a
// section never closed where it opens.
TEST(XmlReaderTest, AFailureGivesItsLine) {
  struct Case {
    std::u16string input;
    XmlLoadFailure failure;
    int line;
  };
  using F = XmlLoadFailure;
  const Case cases[] = {
      {u"<a>\n<b/>\n</a>\n", F::kNone, 0},
      {u"<a>\n<b>\n", F::kMissingEndTag, 3},
      {u"<a>\n<b>\n</a>\n<c>\n", F::kMissingEndTag, 3},
      {u"<a>\n\n</b>", F::kUnmatchedEndTag, 3},
      {u"<a>\nx &amp y\n</a>", F::kBadEntity, 3},
      {u"<a>\n<!-- open\n", F::kUnterminatedSection, 2},  // where it opens
      {u"\n<a x=\"1\" <b/>", F::kUnexpectedToken, 2},
      {u"<a>\n\n<b \"=1/></a>", F::kBadName, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.input));
    XmlParseResult result = XmlNode::parseText(c.input);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(result.line, c.line);
  }
}

// Values and texts are copied eight characters at a time up to the next
// "&" (values without one as they stand), names settled by a table when
// they are plain ASCII, and a tag's usual end taken with its attributes:
// entities, surrogate pairs and failures at and beside the edges of those
// blocks, and every way a tag can end.
TEST(XmlReaderTest, BlockEdgesOfValuesTextsAndTagsReadAsAnywhere) {
  using F = XmlLoadFailure;
  expectTrees({
      {u"<a v=\"&amp;1234567\"/>", F::kNone, u"<a v=\"&amp;1234567\"/>"},
      {u"<a v=\"1234567&amp;\"/>", F::kNone, u"<a v=\"1234567&amp;\"/>"},
      {u"<a v=\"12345678&LT;\"/>", F::kNone, u"<a v=\"12345678&lt;\"/>"},
      {u"<a v=\"12345678\" w=\"1234567\" x=\"123456789\"/>", F::kNone,
       u"<a v=\"12345678\" w=\"1234567\" x=\"123456789\"/>"},
      {u"<a v=\"123456789012345&#x1F600;\"/>", F::kNone, u"<a v=\"123456789012345\U0001F600\"/>"},
      {u"<a v=\"1234567\U0001F600x\"/>", F::kNone, u"<a v=\"1234567\U0001F600x\"/>"},
      {u"<a v=\"&amp;\"/>", F::kNone, u"<a v=\"&amp;\"/>"},  // fewer than eight characters left
      {u"<a v=\"12\"/>", F::kNone, u"<a v=\"12\"/>"},
      // Values and names without "&", the last block reaching the text's end.
      {u"<a v=\"12345678\"/>", F::kNone, u"<a v=\"12345678\"/>"},
      {u"<a v=\"123456789012\"/>", F::kNone, u"<a v=\"123456789012\"/>"},
      {u"<a abcdefghi=\"1\"/>", F::kNone, u"<a abcdefghi=\"1\"/>"},
      {u"<a>&lt;</a>", F::kNone, u"<a>&lt;</a>"},
      {u"<a>1234567&amp;</a>", F::kNone, u"<a>1234567&amp;</a>"},
      {u"<a>12345678</a>", F::kNone, u"<a>12345678</a>"},
      {u"<a>123456789012345&gt;x</a>", F::kNone, u"<a>123456789012345&gt;x</a>"},
      {u"<a>&amp;&AMP;&apos;&APOS;&quot;&lt;&gt;&#65;</a>", F::kNone, u"<a>&amp;&amp;&apos;&apos;&quot;&lt;&gt;A</a>"},
      {u"<a>1234567\U0001F600 \u00e9</a>", F::kNone, u"<a>1234567\U0001F600 \u00e9</a>"},
      {u"<a v=\"1234567&bogus;\"/>", F::kBadEntity, u""},
      {u"<a v=\"1234567&\"/>", F::kBadEntity, u""},
      {u"<a v=\"x&am\"/>", F::kBadEntity, u""},
      {u"<a v=\"&ampx;\"/>", F::kBadEntity, u""},
      {u"<a>12345678901234567&#x41</a>", F::kBadEntity, u""},
      // Names.
      {u"<a.b-c_d:e9 f.g-h=\"1\"/>", F::kNone, u"<a.b-c_d:e9 f.g-h=\"1\"/>"},
      {u"<a b\u00b7=\"1\"/>", F::kNone, u"<a b\u00b7=\"1\"/>"},
      {u"<-a/>", F::kBadName, u""},
      {u"<a .b=\"1\"/>", F::kBadName, u""},
      {u"<a b\u00d7=\"1\"/>", F::kBadName, u""},
      // An element name of ASCII name characters is settled as it is read,
      // up to whatever ends it, and left to the tokens otherwise.
      {u"<a\u00e9/>", F::kNone, u"<a\u00e9/>"},
      {u"<a/b/>", F::kBadName, u""},
      {u"<ab=\"1\"/>", F::kUnexpectedToken, u""},
      {u"<a\tb=\"1\"/>", F::kNone, u"<a b=\"1\"/>"},
      {u"<ab", F::kUnexpectedToken, u""},
      {u"<?xml?><r/>", F::kNone, u"<?xml?><r/>"},
      // The ends of a tag after its attributes.
      {u"<a x=\"1\"></a>", F::kNone, u"<a x=\"1\"></a>"},
      {u"<a x=\"1\" > </a>", F::kNone, u"<a x=\"1\"> </a>"},
      {u"<a x=\"1\"\n/><b/>", F::kNone, u"<a x=\"1\"/><b/>"},
      {u"<a x=\"1\"/ >", F::kBadName, u""},
      {u"<a x=\"1\" y>t</a>", F::kNone, u"<a x=\"1\" y>t</a>"},
      {u"<a x=\"1\" y=2/>", F::kNone, u"<a x=\"1\" y=\"2\"/>"},
      {u"<a x=\"1\"", F::kUnexpectedToken, u""},
      {u"<?xml v=\"1\"/><r/>", F::kNone, u"<?xml v=\"1\"?><r/>"},
      {u"<?xml v=\"1\"?><r/>", F::kNone, u"<?xml v=\"1\"?><r/>"},
  });
}

// The search for a zero that ends the text goes thirty-two characters at a
// time: a zero on either side of those blocks' edges ends it just the same.
TEST(XmlReaderTest, TextEndsAtAZeroAnywhere) {
  for (size_t length : {31, 32, 33, 63, 64, 65}) {
    const std::u16string document = u"<r>" + std::u16string(length - 7, u'x') + u"</r>";
    ASSERT_EQ(document.size(), length);
    XmlParseResult result = XmlNode::parseText(document + u'\0' + u"<s/>");
    SCOPED_TRACE(length);
    EXPECT_EQ(result.failure, XmlLoadFailure::kNone);
    EXPECT_EQ(flat(result.tree), document);
  }
}

// UTF-8 text ends at its first zero byte just as wide text does at its first
// zero character, with the same tree, failure and line, on either side of
// the blocks in which a copy of the text is searched for it.
TEST(XmlReaderTest, Utf8TextEndsAtAZeroAnywhere) {
  for (size_t length : {15, 16, 17, 31, 32, 33, 2047, 2048, 2049, 65535, 65536, 65537, 131073}) {
    const std::string document = "<r>" + std::string(length - 9, 'x') + "\xC3\xA9</r>";
    XmlParseResult result = XmlNode::parseUtf8(document + '\0' + "<s/>");
    SCOPED_TRACE(length);
    EXPECT_EQ(result.failure, XmlLoadFailure::kNone);
    EXPECT_EQ(flat(result.tree), u"<r>" + std::u16string(length - 9, u'x') + u"\u00E9</r>");
  }
  struct Case {
    std::string input;
    XmlLoadFailure failure;
    int line;
    std::u16string tree;
  } cases[] = {
      {std::string("<a>\n\n\0</a>", 10), XmlLoadFailure::kMissingEndTag, 3, u"<a/>"},
      {std::string("<a x=\"\xC3\0\"/>", 10), XmlLoadFailure::kUnexpectedToken, 1, u""},
      {std::string("\0<a/>", 5), XmlLoadFailure::kNone, 0, u""},
  };
  for (const Case& c : cases) {
    XmlParseResult result = XmlNode::parseUtf8(c.input);
    XmlParseResult wide = XmlNode::parseText(platform::utf8ToUtf16(c.input));
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(flat(result.tree), c.tree);
    EXPECT_EQ(wide.failure, c.failure);
    EXPECT_EQ(wide.line, c.line);
  }
}

// UTF-8 is read as it stands, each name, value and text converted where the
// tree keeps it: every document reads as its conversion to wide text does,
// malformed sequences beside markup, names beyond ASCII and the end tags
// that match them (or fail to), and runs that cross the scans' blocks.
TEST(XmlReaderTest, Utf8ReadsAsItsWideConversion) {
  const std::string cases[] = {
      "<a>\xC3<b/>\xE2\x82</a>",
      "<a v=\"\xC3\" w='\xE2\x82\xAC\xFF'>\x80\x81</a>",
      "<a \xFF=\"1\">t</a>",
      "<\xC3\xA9 a=\"\xC3\xBC&lt;\">\xC3\xB6</\xC3\xA9>",
      "<\xC3\x84></\xC3\xA4>",
      "<a\xC3\xA9></A\xC3\x89>",
      "<n>t</\xC3\xB1>",
      "<\xC3\xBC x=\"1\"><c/></\xC3\xBC >",
      "<r><\xC3\xA9><\xC3\xA8></\xC3\xA9></r>",
      "<a b\xC3\x97=\"1\"/>",
      "<\xC3\x97/>",
      "<a>x &amp; \xC3\xA9&#233;&#x1F600;\xF0\x9F\x98\x80 &lt;\xE2\x82\xAC&gt;</a>",
      "<a>\xC3&amp;</a>",
      "<a>&bad;\xC3\xA9</a>",
      "<a><![CDATA[x\xC3]]><!-- \xE2\x82 --></a>",
      "<!DOCTYPE \xC3\xA9 [<!ENTITY a \"\xC3\">]><x/>",
      "<?xml version=\"1.0\"?>\n<r a=b\xC3\xA9 c>t\xC3</r>",
      "<a>0123456789abcd\xC3\xA9<b/>0123456789abcdef\xC3</a>",
      "<a v=\"0123456789abcdef\xC3\xA9&amp;0123456789abcdef\"/>",
      "<a>\n\xC3\xA9\n<b>\n</c>\n",
      "<a =\"\xC3&amp;\">t</a>",
      "<a p=\"1\" q=\"x &amp; y\" r='2' s=\"it's\"/>",
      "<a p=\"1\" \xC3\xA9=\"2\" r=\"3\"/>",
      "<a p=\"1\" b\xC3\x97=\"2\" r=\"3\"/>",
      "<a p=\"1\" q=\"&bad;\" r=\"3\"/>",
      "<a p = \"1\" q\t=\t'2' r=\"3\"/>",
  };
  std::vector<std::string> inputs(std::begin(cases), std::end(cases));
  // Names, values and texts of every length up to 40 bytes, ASCII or with
  // a character of two bytes, a broken one or a stray byte at every place:
  // the spans are widened eight and sixteen bytes at a time.
  for (const std::string odd : {"", "\xC3\xA9", "\xC3", "\x80"}) {
    for (size_t size = 0; size <= 40; ++size) {
      for (size_t at = 0; at <= (odd.empty() ? 0 : size); ++at) {
        std::string span(size, 'x');
        span.insert(at, odd);
        inputs.push_back("<a" + span + " v=\"" + span + "\">" + span + "</a" + span + ">");
      }
    }
  }
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    XmlParseResult utf8 = XmlNode::parseUtf8(input);
    XmlParseResult wide = XmlNode::parseText(platform::utf8ToUtf16(input));
    EXPECT_EQ(utf8.failure, wide.failure);
    EXPECT_EQ(utf8.line, wide.line);
    EXPECT_EQ(flat(utf8.tree), flat(wide.tree));
  }
  // A name beyond ASCII closes in any letter case of its ASCII letters only.
  EXPECT_EQ(flat(XmlNode::parseUtf8("<a\xC3\xA9>t</A\xC3\xA9>").tree), u"<a\u00e9>t</a\u00e9>");
  EXPECT_EQ(XmlNode::parseUtf8("<\xC3\x84></\xC3\xA4>").failure, XmlLoadFailure::kUnmatchedEndTag);
}

// A tree read from UTF-8 widens its values and texts when they are read:
// every read gives what the text reads as, after the caller's buffer has
// changed and with only a handle to an inner node left.
TEST(XmlReaderTest, Utf8TreeReadsLikeItsText) {
  std::string bytes = "<r k=\"v\xC3\xA9\" e=\"a&amp;b\" n\xC3\xA9=\"x\" bare>t\xC3\xA9xt<c a='1'> in </c>more &lt;</r>";
  XmlParseResult read = XmlNode::parseUtf8(bytes);
  bytes.assign(bytes.size(), 'z');
  const XmlNode& r = read.tree;
  ASSERT_EQ(read.failure, XmlLoadFailure::kNone);
  EXPECT_EQ(r.attribute(u"k"), u"v\u00e9");
  EXPECT_EQ(r.attribute(u"e"), u"a&b");
  EXPECT_EQ(r.attribute(u"n\u00e9"), u"x");
  EXPECT_EQ(r.attribute(u"bare"), std::nullopt);
  EXPECT_EQ(r.text(), u"t\u00e9xt");
  // A text's string stays where its first read made it.
  const std::pmr::u16string* first = r.textAt(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, u"t\u00e9xt");
  EXPECT_EQ(*r.textAt(1), u"more <");
  EXPECT_EQ(r.textAt(0), first);

  XmlNode copies = XmlNode::createTop(u"copies", false);
  EXPECT_EQ(flat(copies.addCopy(r)), flat(r));
  XmlNode inner = r.childAt(0);
  read.tree.release();
  copies.release();
  EXPECT_EQ(inner.attribute(u"a"), u"1");
  EXPECT_EQ(*inner.textAt(0), u" in ");
  inner.setText(u"out");
  EXPECT_EQ(flat(inner), u"<c a=\"1\">out</c>");
}

TEST(XmlReaderTest, StartAndEndTagWithNothingBetweenKeepOneEmptyText) {
  XmlNode both = XmlNode::parseText(u"<a></a>").tree;
  ASSERT_EQ(both.textCount(), 1);
  EXPECT_EQ(*both.textAt(0), u"");
  EXPECT_EQ(XmlNode::parseText(u"<a/>").tree.textCount(), 0);
}

TEST(XmlReaderTest, DeclarationHoldsTheRootAndWhatFollows) {
  XmlNode top = XmlNode::parseText(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a><b/></a>\n"
                                   u"<!-- after -->")
                    .tree;
  EXPECT_EQ(top.nameText(), u"xml");
  EXPECT_EQ(top.childCount(), 1);
  EXPECT_EQ(top.childAt(0).nameText(), u"a");
  EXPECT_EQ(flat(top), u"<?xml version=\"1.0\" encoding=\"utf-8\"?><a><b/></a><!-- after -->");

  // Without a declaration the root element is the top node itself.
  XmlNode root = XmlNode::parseText(u"<a><b/></a>").tree;
  EXPECT_EQ(root.nameText(), u"a");
  EXPECT_TRUE(root.parent().isEmpty());

  // A text that ends a declaration's content is its last text, up to the
  // end of the document (SavedTextReadsBackAsTheSameTree saves it).
  EXPECT_EQ(flat(XmlNode::parseText(u"e<?pi?>\nc &amp; d \n").tree), u"e<?pi?>c &amp; d");
  EXPECT_EQ(flat(XmlNode::parseText(u"<?xml v=\"1\"?><a/>tail").tree), u"<?xml v=\"1\"?><a/>tail");
}

// What the writer saves reads back as the tree it was written from, to the
// last character of every text, and saves again to the same text.
TEST(XmlReaderTest, SavedTextReadsBackAsTheSameTree) {
  std::u16string deep;
  for (int i = 0; i < 40; ++i) deep += u"<e> t <f/>";
  deep += u" last ";
  for (int i = 0; i < 40; ++i) deep += u" u </e>";
  for (const std::u16string& document : std::initializer_list<std::u16string>{
           u"<a><b/> x <c>y</c>\n tail\t</a>",
           u"<a>x<!-- c -->\n y </a>",
           u"<a><![CDATA[ <b> ]]>\t</a>",
           u"<a> one <b/> two <c/>  </a>",
           u"<a>  </a><b></b><c/>",
           u"<a v=\"&#0;\">&#0;<b/>&#0; </a>",
           u"<?xml v=\"1\"?><r><s> t </s> u </r>\n tail",
           u"e<?pi>c",
           u"e<?pi?>\nc &amp; d \n",
           // Whitespace where the reader skips it: a text of it alone after,
           // between and before elements, in a declaration; at the ends of
           // a text that does not run up to an end tag.
           u"<a><b/>&#xa;</a>",
           u"<a>&#32;<b/>&#9;&#13;<c/>&#10; </a>",
           u"<?pi?><a/>&#10;",
           u"&#32;<a/>",
           u"<a>&#32;x&#10;<b/>y &#9;<!-- c --></a>",
           u"e<?pi?>&#13;x&#32;",
           deep,
       }) {
    SCOPED_TRACE(narrow(document));
    const XmlParseResult read = XmlNode::parseText(document);
    ASSERT_EQ(read.failure, XmlLoadFailure::kNone);
    std::u16string saved;
    read.tree.writeText(saved, 0);
    const XmlParseResult again = XmlNode::parseText(saved);
    ASSERT_EQ(again.failure, XmlLoadFailure::kNone);
    EXPECT_EQ(flat(again.tree), flat(read.tree));
    std::u16string savedAgain;
    again.tree.writeText(savedAgain, 0);
    EXPECT_EQ(savedAgain, saved);
  }
  // A text the program sets after an element's children keeps its spaces.
  XmlNode doc = XmlNode::parseText(u"<a><b/></a>").tree;
  doc.setText(u" set ");
  std::u16string saved;
  doc.writeText(saved, 0);
  EXPECT_EQ(saved, u"<a>\n <b/> set </a>\n");
  EXPECT_EQ(XmlNode::parseText(saved).tree.text(), u" set ");
  // Whitespace alone is spelled out only where it would be skipped.
  doc.setText(u"\n ");
  saved.clear();
  doc.writeText(saved, 0);
  EXPECT_EQ(saved, u"<a>\n <b/>&#10;&#32;</a>\n");
  saved.clear();
  XmlNode::parseText(u"<a> \n</a>").tree.writeText(saved, 0);
  EXPECT_EQ(saved, u"<a> \n</a>\n");
}

TEST(XmlReaderTest, EncodedMarkupReadsBackUnchanged) {
  const std::u16string value = u"<&>\"' tab\there";
  XmlNode doc = XmlNode::newDocument(u"r", true);
  XmlNode r = doc.childAt(0);
  r.setText(value);
  r.addAttribute(u"v", value);
  std::u16string text;
  doc.writeText(text, 0);
  EXPECT_EQ(text,
            u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            u"<r v=\"&lt;&amp;&gt;&quot;&apos; tab\there\">&lt;&amp;&gt;&quot;&apos; tab\there</r>\n");
  XmlNode again = XmlNode::parseText(text).tree.childAt(0);
  EXPECT_EQ(again.text(), value);
  std::u16string rewritten;
  XmlNode::parseText(text).tree.writeText(rewritten, 0);
  EXPECT_EQ(rewritten, text);
}

}  // namespace

namespace {

// Parsing, writing and freeing do not recurse per level: a hostile file of
// deeply nested elements cannot exhaust the stack.
TEST(XmlReaderTest, DeepDocumentsNeedNoDeepStack) {
  const int depth = 100000;
  std::u16string text;
  for (int i = 0; i < depth; ++i) text += u"<e>";
  for (int i = 0; i < depth; ++i) text += u"</e>";
  XmlParseResult result = XmlNode::parseText(text);
  ASSERT_EQ(result.failure, XmlLoadFailure::kNone);
  std::u16string written;
  result.tree.writeText(written, -1);
  EXPECT_EQ(written.size(), static_cast<size_t>(depth) * 7);
}

// Indentation grows with the depth, so deep content is saved without it: a
// saved document stays about the size of what it holds.
TEST(XmlReaderTest, DeepDocumentsSaveInLinearSize) {
  const int depth = 20000;
  std::u16string text;
  for (int i = 0; i < depth; ++i) text += u"<e>";
  for (int i = 0; i < depth; ++i) text += u"</e>";
  std::u16string saved;
  XmlNode::parseText(text).tree.writeText(saved, 0);
  EXPECT_LT(saved.size(), text.size() + text.size() / 10);
  EXPECT_EQ(saved.substr(0, 11), u"<e>\n <e>\n  ");  // shallow content keeps its form
}

}  // namespace
