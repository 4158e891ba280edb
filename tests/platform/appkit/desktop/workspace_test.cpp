/*
 * Exercises the path from openURLs to the opener callback, with a recording lambda installed so
 * that no real handler is involved. Each URL of a call arrives there as its own request, carrying
 * the call's application and an activation flag worked out from the options. The opener's boolean
 * answers in turn decide what openURLs returns.
 */
#include "platform/appkit/desktop/Workspace.h"

#include <gtest/gtest.h>

#include <ostream>

namespace appkit {

// Has to sit in the request's own namespace, where googletest finds it by argument-dependent
// lookup; failed comparisons then print readable requests instead of raw bytes.
void PrintTo(const URLOpenRequest& request, std::ostream* out) {
  *out << request.url.absoluteString() << " via "
       << request.bundleIdentifier.value_or("the scheme's handler")
       << (request.activates ? ", activating" : ", without activation");
}

namespace {

foundation::URL url(const std::string& text) {
  // Dereferenced unchecked, so pass only text that parses as a URL.
  return *foundation::URL::URLWithString(text);
}

// Records what reaches the opener; answers with the outcomes given, in turn.
struct RecordingWorkspace {
  explicit RecordingWorkspace(std::vector<bool> outcomes = {}) : outcomes(std::move(outcomes)) {
    workspace.setOpener([this](const URLOpenRequest& request) {
      requests.push_back(request);
      // The request is already stored, so size() - 1 is its own index: with outcomes {false,
      // true}, the first request gets false, the second true, and a third, past the list, true.
      // The this-> picks the member over the constructor parameter of the same name.
      return requests.size() <= this->outcomes.size() ? this->outcomes[requests.size() - 1] : true;
    });
  }
  // The opener holds this object's address, so a copy's workspace could go on recording into the
  // original.
  RecordingWorkspace(const RecordingWorkspace&) = delete;
  Workspace workspace;
  std::vector<bool> outcomes;
  std::vector<URLOpenRequest> requests;
};

TEST(WorkspaceTest, HandsEveryURLOnInTheOrderOfTheCalls) {
  RecordingWorkspace recording;
  auto& workspace = recording.workspace;
  workspace.openURLs({url("vesk://togglePlay")}, std::nullopt, kWorkspaceLaunchWithoutActivation,
                     nullptr, nullptr);
  // Two URLs in one call, with values that are not in sorted order, show that the list's own order
  // is kept between the calls around it.
  workspace.openURLs({url("vesk://seek?0.500000"), url("vesk://seek?0.250000")}, std::nullopt,
                     kWorkspaceLaunchWithoutActivation, nullptr, nullptr);
  workspace.openURLs({url("vesk://next")}, std::nullopt, kWorkspaceLaunchWithoutActivation, nullptr,
                     nullptr);

  std::vector<std::string> texts;
  for (const auto& request : recording.requests) texts.push_back(request.url.absoluteString());
  EXPECT_EQ(texts, (std::vector<std::string>{"vesk://togglePlay", "vesk://seek?0.500000",
                                             "vesk://seek?0.250000", "vesk://next"}));
}

TEST(WorkspaceTest, OptionsAndApplicationReachTheOpener) {
  struct Case {
    WorkspaceLaunchOptions options;
    std::optional<std::string> bundleIdentifier;
    bool activates;
  };
  const Case cases[] = {
      {kWorkspaceLaunchWithoutActivation, std::nullopt, false},
      {0, std::nullopt, true},
      // Other bits do not stand for activation.
      {kWorkspaceLaunchWithoutActivation | 1u, std::nullopt, false},
      {1u, std::nullopt, true},
      {kWorkspaceLaunchWithoutActivation, "com.vesk.player", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "options " << c.options << ", application "
                                    << c.bundleIdentifier.value_or("none"));
    RecordingWorkspace recording;
    recording.workspace.openURLs({url("vesk://previous"), url("vesk://next")}, c.bundleIdentifier,
                                 c.options, nullptr, nullptr);
    // Two URLs per call show that application and activation go with each request, not just the
    // first.
    EXPECT_EQ(recording.requests, (std::vector<URLOpenRequest>{
                                      {url("vesk://previous"), c.bundleIdentifier, c.activates},
                                      {url("vesk://next"), c.bundleIdentifier, c.activates}}));
  }
}

TEST(WorkspaceTest, ResultTellsWhetherEveryURLWentOnAndAFailureStopsNone) {
  struct Case {
    std::vector<bool> outcomes;
    bool result;
  };
  const Case cases[] = {
      {{true, true, true}, true},
      {{false, true, true}, false},
      {{true, true, false}, false},
  };
  for (const auto& c : cases) {
    RecordingWorkspace recording(c.outcomes);
    EXPECT_EQ(recording.workspace.openURLs(
                  {url("vesk://previous"), url("vesk://togglePlay"), url("vesk://next")},
                  std::nullopt, kWorkspaceLaunchWithoutActivation, nullptr, nullptr),
              c.result);
    // Holds even for {false, true, true}, where a loop stopping at the first refusal would record
    // one request.
    EXPECT_EQ(recording.requests.size(), 3u);
  }
  // With no URLs nothing can fail, so the result is true and the opener is not called.
  RecordingWorkspace nothing;
  EXPECT_TRUE(nothing.workspace.openURLs({}, std::nullopt, 0, nullptr, nullptr));
  EXPECT_TRUE(nothing.requests.empty());
}

TEST(WorkspaceTest, SharedWorkspaceIsOneObjectThatCallersReach) {
  std::vector<std::string> opened;
  Workspace::sharedWorkspace()->setOpener([&opened](const URLOpenRequest& request) {
    opened.push_back(request.url.absoluteString());
    return true;
  });
  Workspace::sharedWorkspace()->openURLs({url("vesk://togglePlay")}, std::nullopt,
                                         kWorkspaceLaunchWithoutActivation, nullptr, nullptr);
  // The opener refers to a local vector while the shared workspace outlives this test, so it must
  // be replaced before the vector goes away.
  Workspace::sharedWorkspace()->setOpener({});
  EXPECT_EQ(opened, std::vector<std::string>{"vesk://togglePlay"});
  EXPECT_EQ(Workspace::sharedWorkspace(), Workspace::sharedWorkspace());
}

}  // namespace
}  // namespace appkit
