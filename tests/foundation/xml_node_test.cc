#include "foundation/xml/xml_node.h"

#include "foundation/xml/xml_format.h"
#include "foundation/xml_flat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xmltest::flat;

XmlNode parse(std::u16string_view text) {
  XmlParseResult result = XmlNode::parseText(text);
  EXPECT_EQ(result.failure, XmlLoadFailure::kNone) << std::string(text.begin(), text.end());
  return result.tree;
}

std::vector<std::u16string> namesAndTexts(const std::vector<XmlNode>& nodes) {
  std::vector<std::u16string> out;
  for (const XmlNode& node : nodes) {
    out.push_back(node.isValid() ? std::u16string(node.nameText()) + u":" + node.text() : u"-");
  }
  return out;
}

TEST(XmlNodeTest, SelectsByPath) {
  XmlNode doc = parse(
      u"<r><P><b>1</b><b>2</b><b>3</b></P><c>x</c><P><b>4</b><b>5</b><b>6</b></P>"
      u"<B>top</B></r>");
  XmlNode firstP = doc.childAt(0);
  struct Case {
    const XmlNode* from;
    std::u16string path;
    std::vector<std::u16string> expected;
  } cases[] = {
      // Three under each of two parents: grouped by parent, in order.
      {&doc, u"p/b", {u"b:1", u"b:2", u"b:3", u"b:4", u"b:5", u"b:6"}},
      {&doc, u"..", {u"-"}},  // the parent of a top node: one empty handle
      {&doc, u"../c", {}},
      {&firstP, u"b//c", {u"c:x", u"c:x", u"c:x"}},  // after "//", again from the root
      {&firstP, u"/c", {u"c:x"}},
      {&firstP, u"./../C", {u"c:x"}},
      {&doc, u"b", {u"B:top"}},  // a lower-case step finds capitals
      {&doc, u"*", {u"P:", u"c:x", u"P:", u"B:top"}},
      {&doc, u"c/*", {}},  // texts are never selected
      {&doc, u"c/", {u"c:x"}},
      {&doc, u"", {}},
      {&doc, u"missing/b", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(namesAndTexts(c.from->select(c.path)), c.expected)
        << std::string(c.path.begin(), c.path.end());
  }
  EXPECT_TRUE(XmlNode().select(u"/").empty());
}

TEST(XmlNodeTest, BuildsAndNavigates) {
  XmlNode top = XmlNode::createTop(u"r", false);
  XmlNode a = top.addChild(u"a");
  top.addText(u"t");
  XmlNode b = top.addChildElement(u"b", false);
  top.addAttribute(u"k", u"v");
  top.addAttribute(u"bare", std::nullopt);
  EXPECT_TRUE(top.addChild(u"").isEmpty());
  EXPECT_EQ(flat(top), u"<r k=\"v\" bare><a/>t<b/></r>");

  EXPECT_EQ(top.childCount(), 2);
  EXPECT_EQ(top.childByName(u"B", 0).nameText(), u"b");
  EXPECT_TRUE(top.childByName(u"b", 1).isEmpty());
  EXPECT_TRUE(top.childAt(2).isEmpty());
  EXPECT_TRUE(top.childAt(-1).isEmpty());
  EXPECT_EQ(top.textCount(), 1);
  EXPECT_EQ(*top.textAt(0), u"t");
  EXPECT_EQ(top.textAt(1), nullptr);

  EXPECT_EQ(a.indexInParent(), 0);
  EXPECT_EQ(b.indexInParent(), 1);
  EXPECT_EQ(top.indexInParent(), -1);
  EXPECT_EQ(a.nextSibling().nameText(), u"b");
  EXPECT_EQ(b.previousSibling().nameText(), u"a");
  EXPECT_TRUE(b.nextSibling().isEmpty());
  EXPECT_TRUE(a.previousSibling().isEmpty());
  EXPECT_EQ(b.root().nameText(), u"r");
  EXPECT_EQ(top.root().nameText(), u"r");

  // The empty handle answers everything with its empty result.
  XmlNode empty;
  empty.addText(u"x");
  empty.setText(u"x");
  empty.clear();
  EXPECT_TRUE(empty.addChild(u"x").isEmpty());
  EXPECT_EQ(empty.text(), u"");
  EXPECT_EQ(empty.nameText(), u"");
  EXPECT_EQ(empty.indexInParent(), -1);
  EXPECT_TRUE(empty.root().isEmpty());
  EXPECT_EQ(flat(empty), u"");
}

TEST(XmlNodeTest, SetTextAndDeleteTextKeepTheContentOrder) {
  // One text: replaced, and the new one goes behind the children.
  XmlNode one = parse(u"<a>x<b/></a>");
  one.setText(u"y");
  EXPECT_EQ(flat(one), u"<a><b/>y</a>");
  EXPECT_EQ(one.textCount(), 1);

  // Two texts: a third is appended and the first stays text().
  XmlNode two = parse(u"<a>x<b/>y<c/></a>");
  two.setText(u"z");
  EXPECT_EQ(two.textCount(), 3);
  EXPECT_EQ(two.text(), u"x");
  EXPECT_EQ(flat(two), u"<a>x<b/>y<c/>z</a>");

  XmlNode del = parse(u"<a>x<b/>y<c/></a>");
  del.deleteText(0);
  EXPECT_EQ(del.text(), u"y");
  EXPECT_EQ(flat(del), u"<a><b/>y<c/></a>");
  del.deleteText(5);
  del.deleteText(-1);
  EXPECT_EQ(flat(del), u"<a><b/>y<c/></a>");

  XmlNode none = parse(u"<a/>");
  none.setText(u"v");
  EXPECT_EQ(flat(none), u"<a>v</a>");
}

// Content of one kind keeps its order in its array alone; the first item of
// a second kind, read or added, makes the order explicit. Either way items
// keep their order through additions and removals.
TEST(XmlNodeTest, ContentKeepsItsOrderAcrossKinds) {
  const xml_format::ClearSectionType& comment = xml_format::kClearSections[3];
  struct Case {
    std::u16string document;
    void (*edit)(const XmlNode&);
    std::u16string written;
  } cases[] = {
      {u"<a><b/><c/></a>", [](const XmlNode& a) { a.addText(u"t"); }, u"<a><b/><c/>t</a>"},
      {u"<a>t</a>", [](const XmlNode& a) { a.addChild(u"b"); }, u"<a>t<b/></a>"},
      {u"<a>t</a>", [](const XmlNode& a) { a.addClear(u"n", comment); }, u"<a>t<!--n--></a>"},
      {u"<a><!--n--></a>", [](const XmlNode& a) { a.addChild(u"b"); }, u"<a><!--n--><b/></a>"},
      {u"<a><b/><!--n--><c/></a>", [](const XmlNode& a) { a.addText(u"t"); }, u"<a><b/><!--n--><c/>t</a>"},
      {u"<a><b/><c/></a>", [](const XmlNode& a) { a.childAt(0).clear(); }, u"<a><c/></a>"},
      {u"<a><b/>t<c/></a>",
       [](const XmlNode& a) {
         a.childAt(0).clear();
         a.addChild(u"d");
       },
       u"<a>t<c/><d/></a>"},
      {u"<a><b/>t<c/></a>",
       [](const XmlNode& a) {
         a.deleteText(0);
         a.childAt(1).clear();
         a.addText(u"u");
       },
       u"<a><b/>u</a>"},
      {u"<a>t<b/></a>",
       [](const XmlNode& a) {
         a.childAt(0).clear();
         a.deleteText(0);
         a.addChild(u"c");
         a.addText(u"u");
       },
       u"<a><c/>u</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.document.begin(), c.document.end()));
    XmlNode a = parse(c.document);
    c.edit(a);
    EXPECT_EQ(flat(a), c.written);
    // And it reads back as written.
    EXPECT_EQ(flat(XmlNode::parseText(flat(a)).tree), c.written);
  }
}

TEST(XmlNodeTest, ClearWaitsForOtherHandles) {
  XmlNode doc = parse(u"<r><a/><b/><c/></r>");
  XmlNode cursor = doc.childAt(1);
  XmlNode remover = cursor;
  remover.clear();
  EXPECT_TRUE(remover.isEmpty());
  // Still selected and written while the cursor holds it.
  EXPECT_EQ(flat(doc), u"<r><a/><b/><c/></r>");
  EXPECT_EQ(doc.select(u"b").size(), 1u);
  // A second clear through the cursor gives up only its own reference.
  cursor.clear();
  EXPECT_EQ(flat(doc), u"<r><a/><c/></r>");
  EXPECT_EQ(doc.childAt(1).nameText(), u"c");
  EXPECT_EQ(doc.childAt(1).indexInParent(), 1);

  // Without other handles the node leaves at once, and the later order
  // entries follow it down.
  doc.childAt(0).clear();
  doc.addChild(u"d");
  EXPECT_EQ(flat(doc), u"<r><c/><d/></r>");

  // A top node: only the handle's own reference goes.
  XmlNode top = XmlNode::createTop(u"t", false);
  XmlNode other = top;
  top.clear();
  EXPECT_EQ(other.nameText(), u"t");
}

TEST(XmlNodeTest, ClearedNodeOutlivesItsReleasedDocument) {
  XmlNode doc = parse(u"<r><a>x</a><b/></r>");
  XmlNode holder = doc.childAt(0);
  XmlNode remover = holder;
  remover.clear();
  doc.release();
  // The parent is gone; the cleared node lives on, detached (ASan checks that
  // it is neither freed under the handle nor freed twice).
  EXPECT_EQ(holder.nameText(), u"a");
  EXPECT_EQ(holder.text(), u"x");
  EXPECT_TRUE(holder.parent().isEmpty());
  EXPECT_EQ(holder.root().nameText(), u"a");
}

TEST(XmlNodeTest, InnerHandleSurvivesTheDocument) {
  XmlNode doc = parse(u"<r><a><b>1</b></a><c/></r>");
  XmlNode inner = doc.childAt(0);
  doc = XmlNode();
  EXPECT_TRUE(inner.parent().isEmpty());
  EXPECT_EQ(inner.root().nameText(), u"a");
  EXPECT_EQ(inner.indexInParent(), -1);
  EXPECT_EQ(inner.select(u"b").size(), 1u);
  EXPECT_EQ(flat(inner), u"<a><b>1</b></a>");
  inner.addChild(u"d");
  EXPECT_EQ(flat(inner), u"<a><b>1</b><d/></a>");
}

TEST(XmlNodeTest, CopiesAndAssignmentsCountReferences) {
  XmlNode doc = parse(u"<r><a/></r>");
  XmlNode a = doc.childAt(0);
  XmlNode copy = a;
  copy = copy;  // self-assignment keeps the node
  copy = doc;
  XmlNode moved = std::move(a);
  EXPECT_TRUE(a.isEmpty());  // NOLINT: moved-from handles are empty
  doc.release();
  EXPECT_EQ(copy.childAt(0).nameText(), u"a");
  copy.release();
  EXPECT_EQ(moved.nameText(), u"a");
  EXPECT_TRUE(moved.parent().isEmpty());
}

}  // namespace
