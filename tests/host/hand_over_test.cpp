// The two messages of a hand-over, and what the later vesk-today says of
// the running one's answer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/HandOverReply.h"
#include "host/HandOverRequest.h"

namespace {

using host::HandOverReply;
using host::HandOverRequest;

// A request is a header line with a format number and a count, then the arguments. decode has
// three answers, so a reader on a socket can tell "wait for more" from "give up".
TEST(HandOverRequest, ArgumentsComeThroughWholeAndAnythingElseIsRefused) {
  // The empty argument, the line break and the two-byte letter would be lost or split by a format
  // that went by lines or skipped empty fields.
  const HandOverRequest sent{{"--width", "400", "", "a\nb", "ü"}};
  const std::string bytes = sent.encoded();
  HandOverRequest read;
  EXPECT_EQ(HandOverRequest::decode(bytes, read), HandOverRequest::Read::Complete);
  EXPECT_EQ(read.arguments, sent.arguments);
  // Every cut short of the end asks for more.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    // The cut at 0 counts too: no bytes at all is Incomplete, not Invalid, so decode can be called
    // before anything has arrived.
    EXPECT_EQ(HandOverRequest::decode(bytes.substr(0, cut), read),
              HandOverRequest::Read::Incomplete)
        << cut;
  }
  const std::string tooMany = "vesk-today hand-over 1 257\n" + std::string(257, '\0');
  // Each of these is hopeless however many bytes follow, so the answer must be Invalid rather than
  // Incomplete. Among them are another format number, a negative count, bytes after the last
  // argument, a body that passes kLargest without an end, and a count of thirty digits that no
  // integer type here could hold.
  for (const std::string& refused :
       {std::string("GET / HTTP/1.0\r\n"), std::string("vesk-today hand-over 2 0\n"),
        std::string("vesk-today hand-over 1 -1\n"), std::string("vesk-today hand-over 1 x\n"),
        std::string("vesk-today hand-over 1 0\nmore"), tooMany,
        std::string("vesk-today hand-over 1 1\n") + std::string(HandOverRequest::kLargest, 'a'),
        std::string("vesk-today hand-over 1 123456789012345678901234567890")}) {
    // The text is cut to 40 characters because one of the inputs is longer than kLargest.
    EXPECT_EQ(HandOverRequest::decode(refused, read), HandOverRequest::Read::Invalid)
        << refused.substr(0, 40);
  }
}

TEST(HandOverReply, WhatWasDoneComesThroughAsOneLineAFact) {
  HandOverReply sent;
  sent.front = HandOverReply::Front::No;
  sent.focused = true;
  sent.keptBelow = true;
  // Facts are separated by line breaks, so one inside a fact would start a false new line.
  // Encoding turns it into a space, and "two\nlines" comes back as "two lines".
  sent.applied = {"it is 400 points wide from now on", "two\nlines"};
  sent.ignored = {"--describe-file was ignored: it takes effect only when the widget starts"};
  const auto read = HandOverReply::decode(sent.encoded());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->front, HandOverReply::Front::No);
  EXPECT_TRUE(read->focused);
  EXPECT_TRUE(read->keptBelow);
  // The test never sets canRaise, so this shows that its default of true survives the trip.
  EXPECT_TRUE(read->canRaise);
  EXPECT_EQ(read->applied, (std::vector<std::string>{sent.applied[0], "two lines"}));
  EXPECT_EQ(read->ignored, sent.ignored);
  // A later version's facts are passed over; a broken reply is none.
  EXPECT_TRUE(HandOverReply::decode("vesk-today reply 1\nfront yes\nshade mauve\n"));
  // The last one lacks only its final line break. It is refused because a reply cut off in transit
  // could look just like that.
  for (const char* broken : {"", "raised\n", "vesk-today reply 1\nfront maybe\n",
                             "vesk-today reply 1\nfocused\n", "vesk-today reply 1\nfront yes"}) {
    EXPECT_FALSE(HandOverReply::decode(broken)) << broken;
  }
}

// The later one says truthfully where the window stands: raised, focused,
// both or neither, and why not.
TEST(HandOverReply, TheLaterOneSaysWhatReallyHappened) {
  struct Case {
    HandOverReply::Front front;
    bool focused;
    bool keptBelow;
    bool canRaise;
    std::string said;
  };
  using Front = HandOverReply::Front;
  // The rows show which field counts when. keptBelow changes the words only for Front::No: the
  // first row has it set and still says just "raised". canRaise picks the reason for
  // Front::Unknown, either Wayland's rule or a window system that does not tell.
  const std::vector<Case> cases = {
      {Front::Yes, true, true, true, "it was raised and has the keyboard focus"},
      {Front::Yes, false, false, true, "it was raised, but the keyboard focus stayed where it was"},
      {Front::No, true, true, true,
       "it has the keyboard focus, but it stays below the windows over it, as a widget on the "
       "desktop does (--above keeps it over them)"},
      {Front::No, false, true, true,
       "it stays below the windows over it, as a widget on the desktop does (--above keeps it "
       "over them), and the keyboard focus stayed where it was"},
      {Front::No, true, false, true,
       "it has the keyboard focus, but the window manager left other windows over it"},
      {Front::No, false, false, true,
       "the window manager neither raised it nor gave it the keyboard focus"},
      {Front::Unknown, true, false, false,
       "it has the keyboard focus; Wayland lets no program raise its own window"},
      {Front::Unknown, false, true, false,
       "the keyboard focus stayed where it was; Wayland lets no program raise its own window"},
      {Front::Unknown, true, true, true,
       "it has the keyboard focus; whether it is in front, the window system does not say"},
  };
  for (const auto& c : cases) {
    HandOverReply reply;
    reply.front = c.front;
    reply.focused = c.focused;
    reply.keptBelow = c.keptBelow;
    reply.canRaise = c.canRaise;
    EXPECT_EQ(reply.windowSentence(), c.said);
  }

  HandOverReply reply;
  reply.front = Front::Yes;
  reply.focused = true;
  reply.applied = {"it keeps above other windows from now on"};
  reply.ignored = {"--describe-file was ignored: it takes effect only when the widget starts"};
  std::ostringstream out;
  std::ostringstream err;
  // The reply goes in as encoded bytes, as it would come from the socket. What was applied is
  // printed to out and what was ignored to err, each fact on a line with the program's name before
  // it.
  host::reportHandOver(reply.encoded(), out, err);
  EXPECT_EQ(out.str(),
            "vesk-today: the widget is open already; it was raised and has the keyboard focus\n"
            "vesk-today: it keeps above other windows from now on\n");
  EXPECT_EQ(
      err.str(),
      "vesk-today: --describe-file was ignored: it takes effect only when the widget starts\n");
  std::ostringstream earlier;
  // "raised\n" does not decode, as the list of broken replies above shows, yet here it is
  // recognised as an earlier widget's whole answer and gets a sentence of its own.
  host::reportHandOver("raised\n", earlier, err);
  EXPECT_EQ(earlier.str(),
            "vesk-today: the widget is open already; it was asked to come to the front (an "
            "earlier vesk-today, which takes no options and says no more)\n");
}

}  // namespace
