// Which player the widget shows and choosing another: read from the extra
// keys of the state the poll decodes, told in the artwork's tooltip and the
// window's description, listed in the menu, and sent as commands.
#include <gtest/gtest.h>

#include "tests/widget/WidgetFixture.h"
#include "widget/CommandText.h"
#include "widget/PlayerList.h"

namespace widget_test {
namespace {

using widget::choosePlayerCommandText;
using widget::ListedPlayer;
using widget::PlayerList;
using widget::playerStatusText;

// The list is read whole or not at all: one entry that is no object, or that has a missing or
// mistyped id, name or playing, leaves it empty. The "player" key is judged apart from the list,
// so a mistyped list beside a valid name still gives that name.
TEST(PlayerListTest, OnlyWellTypedKeysNameOrListPlayers) {
  const std::vector<ListedPlayer> both = {{"mpv", "mpv", true},
                                          {"alpha.instance7", "Alpha", false}};
  struct Case {
    std::string json;
    std::optional<std::string> followed;
    std::vector<ListedPlayer> players;
  };
  // A fragment without its outer braces, so that the first case can put "player" beside it in one
  // object.
  const std::string list =
      R"("players": [{"id": "mpv", "name": "mpv", "playing": true},
                     {"id": "alpha.instance7", "name": "Alpha", "playing": false}])";
  const std::vector<Case> cases = {
      {"{" + list + R"(, "player": "mpv"})", "mpv", both},
      {R"({"title": "Song"})", std::nullopt, {}},
      {R"({"player": 7, "players": {"id": "mpv"}})", std::nullopt, {}},
      {R"({"player": "mpv", "players": "mpv"})", "mpv", {}},
      {R"({"players": [{"id": "mpv", "name": "mpv", "playing": true}, "Alpha"]})",
       std::nullopt,
       {}},
      {R"({"players": [{"id": 1, "name": "mpv", "playing": true}]})", std::nullopt, {}},
      {R"({"players": [{"id": "mpv", "name": null, "playing": true}]})", std::nullopt, {}},
      {R"({"players": [{"id": "mpv", "name": "mpv", "playing": 1}]})", std::nullopt, {}},
      {R"({"players": [{"id": "mpv", "name": "mpv"}]})", std::nullopt, {}},
      {R"({"players": []})", std::nullopt, {}},
  };
  // The JSON goes into each failure message, since many cases expect the same empty result and
  // would otherwise look alike.
  for (const Case& c : cases) {
    const PlayerList read = PlayerList::fromValues(values(c.json));
    EXPECT_EQ(read.followedName, c.followed) << c.json;
    EXPECT_EQ(read.players, c.players) << c.json;
  }
  // Having no values at all must read the same as a list that was never filled.
  EXPECT_EQ(PlayerList::fromValues(std::nullopt), PlayerList());
}

// An absent name and an empty one both give no text, rather than a sentence that breaks off after
// "in".
TEST(PlayerListTest, TheStatusNamesThePlayerEscapedOrNothing) {
  EXPECT_EQ(playerStatusText("mpv", true), "Playing in mpv");
  EXPECT_EQ(playerStatusText("Alpha", false), "Paused in Alpha");
  EXPECT_EQ(playerStatusText(std::nullopt, true), "");
  EXPECT_EQ(playerStatusText("", true), "");
  // U+202E turns the direction of the text after it and a newline would break the line, so each is
  // spelled out as a backslash, u and four hex digits.
  EXPECT_EQ(playerStatusText("a\u202eb\n", true), "Playing in a\\u202Eb\\u000A");
  // The sizes are in bytes: 10 for "Paused in ", 1000 for the cut name and 3 for the ellipsis in
  // UTF-8, 1013 in all. The limit holds for the name, not for the whole sentence.
  EXPECT_EQ(playerStatusText(std::string(5000, 'x'), false).size(),
            std::string("Paused in ").size() + 1000 + std::string("\u2026").size());
}

// Letters, digits and . _ - ~ stay as they are; the other bytes here become % and two upper-case
// hex digits. So & and = inside an id cannot start a second parameter, and "%41" is sent as
// "%2541", which decodes to "%41" again and not to "A".
TEST(PlayerListTest, TheChosenIdIsPercentEncodedWhole) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"mpv", "choosePlayer?id=mpv"},
      {"vlc.instance1234", "choosePlayer?id=vlc.instance1234"},
      {"a_b-c~d", "choosePlayer?id=a_b-c~d"},
      {"x&seek=1 #?", "choosePlayer?id=x%26seek%3D1%20%23%3F"},
      {"%41/\\\n", "choosePlayer?id=%2541%2F%5C%0A"},
      {"\xc3\xa9", "choosePlayer?id=%C3%A9"},
      {"", "choosePlayer?id="},
  };
  for (const auto& [id, text] : cases) EXPECT_EQ(choosePlayerCommandText(id), text) << id;
}

class ShownPlayerTest : public WidgetFixture {
 protected:
  // Call load() first. The clock moves half a second on from wherever it stands, enough for one
  // poll, so a test can show several states in a row.
  void show(const std::string& json) {
    writeState(json);
    advanceTo(clock->monotonicNow() + 0.5);
    layOut();
  }
  // The check mark is folded into the string, so that one comparison covers the order, the words
  // and which item is checked.
  std::vector<std::string> titles() const {
    std::vector<std::string> seen;
    for (const auto& item : controller->widgetMenuItems()) {
      seen.push_back((item.checked ? "* " : "  ") + item.title);
    }
    return seen;
  }
  // The followed player stands second, so a check mark that merely went to the first item would be
  // noticed.
  static constexpr char kTwoPlayers[] =
      R"({"title": "Song", "playing": true, "player": "mpv",
          "players": [{"id": "alpha.instance7", "name": "Alpha", "playing": false},
                      {"id": "mpv", "name": "mpv", "playing": true}]})";
};

TEST_F(ShownPlayerTest, TheArtworksTooltipAndTheDescriptionSayWhichPlayerAndHow) {
  load();
  show(kTwoPlayers);
  EXPECT_EQ(controller->views().albumArt->toolTip(), "Playing in mpv");
  EXPECT_EQ(controller->widgetAccessibilityDescription(), "Playing in mpv");
  // The file still says that mpv is playing and no poll comes between the click and the next line:
  // the tooltip has to follow the swapped button at once.
  click(*controller->views().pauseButton);
  EXPECT_EQ(controller->views().albumArt->toolTip(), "Paused in mpv") << "as the buttons show it";
  // This poll falls inside the hold-back the click began, but that covers "playing" only; the
  // missing "player" takes effect immediately.
  show(R"({"title": "Song", "playing": false})");
  EXPECT_EQ(controller->views().albumArt->toolTip(), "") << "no player named";
  EXPECT_EQ(controller->widgetAccessibilityDescription(), "");
}

TEST_F(ShownPlayerTest, TheMenuListsThePlayersWhenThereAreTwoAndAChoiceSendsItsId) {
  load();
  show(R"({"title": "Song", "player": "mpv",
           "players": [{"id": "mpv", "name": "mpv", "playing": true}]})");
  EXPECT_TRUE(controller->widgetMenuItems().empty()) << "one player is no choice";

  show(kTwoPlayers);
  EXPECT_EQ(titles(), (std::vector<std::string>{"  Alpha", "* mpv"}));
  const auto items = controller->widgetMenuItems();
  // Alpha is the item that is not checked. What goes out is its id, alpha.instance7, and not the
  // title the menu shows.
  items[0].action();
  EXPECT_EQ(openedURLs(), std::vector<std::string>{"vesk://choosePlayer?id=alpha.instance7"});
  EXPECT_FALSE(opened.back().activates);

  // Two of one name: told apart by their ids, and neither can be checked.
  show(R"({"title": "Song", "player": "mpv",
           "players": [{"id": "mpv.instance1", "name": "mpv", "playing": true},
                       {"id": "mpv.instance2", "name": "mpv", "playing": false},
                       {"id": "x\u202e", "name": "", "playing": false}]})");
  // "player" holds a name, and "mpv" fits two entries, so no item is checked. The ids in brackets
  // are added only where a name is shared; an entry with an empty name goes by its id, escaped
  // like other text.
  EXPECT_EQ(titles(), (std::vector<std::string>{"  mpv (mpv.instance1)", "  mpv (mpv.instance2)",
                                                "  x\\u202E"}));

  show(R"({"title": "Song", "players": [{"id": "a", "name": "A", "playing": true},
                                        {"id": "b", "name": "B", "playing": "yes"}]})");
  EXPECT_TRUE(controller->widgetMenuItems().empty()) << "an entry of the wrong types";
}

TEST_F(ShownPlayerTest, ADoubleClickOnTheArtworkAsksToRaiseThePlayer) {
  load();
  show(kTwoPlayers);
  // Taken after show(), which lays the views out; before that the frame could not be relied on for
  // aiming the mouse.
  const appkit::Rect art = frameInRoot(*controller->views().albumArt);
  const appkit::Point centre{art.midX(), art.midY()};
  window->sendEvent({appkit::Event::Type::MouseDown, centre, 0});
  window->sendEvent({appkit::Event::Type::MouseUp, centre, 0});
  EXPECT_TRUE(opened.empty()) << "a single click sends nothing";
  // The last value is the click count. The command goes out on this second press, without waiting
  // for the button to come up.
  window->sendEvent({appkit::Event::Type::MouseDown, centre, 0.2, 2});
  EXPECT_EQ(openedURLs(), std::vector<std::string>{"vesk://raise"});
  // On a button the second press of a double click is a press like any other.
  const appkit::Rect next = frameInRoot(*controller->views().nextButton);
  // Only the press is sent, with no release, so the count stays at the one raise from before: the
  // click count of 2 does not raise the player again from here.
  window->sendEvent({appkit::Event::Type::MouseDown, {next.midX(), next.midY()}, 0.4, 2});
  EXPECT_EQ(openedURLs().size(), 1u);
}

}  // namespace
}  // namespace widget_test
