// Loading an extension: the manifest names the controller class and the
// interface file, the interface file the root view.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/appkit/controls/TextField.h"
#include "platform/notification_center/ExtensionLoader.h"
#include "platform/notification_center/InterfaceFile.h"
#include "platform/notification_center/WidgetProviding.h"

namespace notification_center {
namespace {

namespace fs = std::filesystem;

// Both bases matter: the loader takes a controller only if it is also a WidgetProviding. The two
// public fields record what happened during loading, so a test can tell whether viewDidLoad ran,
// how often, and whether the view was already in place.
class CountingController : public ViewController, public WidgetProviding {
 public:
  void viewDidLoad() override {
    ++viewDidLoadCalls;
    // The view is there by now, and asking for it again loads nothing.
    sawView = view() != nullptr;
  }
  void widgetPerformUpdateWithCompletionHandler(std::function<void(UpdateResult)> done) override {
    done(UpdateResult::NoData);
  }
  EdgeInsets widgetMarginInsetsForProposedMarginInsets(EdgeInsets insets) override {
    return insets;
  }
  int viewDidLoadCalls = 0;
  bool sawView = false;
};

// A registered controller without the WidgetProviding base. Its name resolves, so a manifest that
// names it gets past the class lookup and fails on the missing widget interface instead.
class PlainController : public ViewController {};

class ExtensionLoaderTest : public testing::Test {
 protected:
  // Runs once for the suite, because the registries are shared by the whole process. The strings
  // given here are the names the manifests and interface files below must use.
  static void SetUpTestSuite() {
    auto& controllers = ViewControllerClassRegistry::shared();
    controllers.registerClass<CountingController>("CountingController");
    controllers.registerClass<PlainController>("PlainController");
    appkit::ViewClassRegistry::shared().registerClass<appkit::TextField>("LoaderTextField");
  }
  void SetUp() override {
    // mkdtemp overwrites the trailing XXXXXX in place, so the path has to sit in a writable
    // string. Each test gets a directory of its own, which TearDown removes.
    std::string pattern = (fs::temp_directory_path() / "vesk-loader-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  // Makes missing parent directories, replaces an existing file of that name, and returns the full
  // path. The stream is a temporary that closes at the end of its statement, so the text is on
  // disk before the caller hands the path to a loader.
  std::string write(const std::string& name, const std::string& text) {
    const fs::path path = dir / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }
  fs::path dir;
};

TEST_F(ExtensionLoaderTest, MakesThePrincipalClassWithItsInterfaceFile) {
  write("ui/Root.json", R"({"rootView": {"class": "LoaderTextField", "width": 320}})");
  // The interface path is relative, and the expectation below resolves it against the manifest's
  // directory, not the working directory.
  const std::string manifest =
      write("extension.json",
            R"({"principalClass": "CountingController", "interfaceFile": "ui/Root.json"})");

  const auto controller = loadExtension(manifest);
  auto* counting = dynamic_cast<CountingController*>(controller.get());
  ASSERT_NE(counting, nullptr);
  EXPECT_EQ(controller->interfaceFilePath(), (dir / "ui/Root.json").string());
  // Loading the extension only makes the controller. The view waits for the first call to view(),
  // so viewDidLoad has not run yet either.
  EXPECT_FALSE(controller->isViewLoaded());
  EXPECT_EQ(counting->viewDidLoadCalls, 0);

  const auto root = controller->view();
  ASSERT_NE(std::dynamic_pointer_cast<appkit::TextField>(root), nullptr);
  // The interface file gives no height, which is allowed and counts as 0.
  EXPECT_EQ(root->frame(), appkit::Rect(0, 0, 320, 0));
  // The second call must return the same object, and the count of 1 below shows that it did not
  // load the view again.
  EXPECT_EQ(controller->view(), root);
  EXPECT_EQ(counting->viewDidLoadCalls, 1);
  EXPECT_TRUE(counting->sawView);
}

TEST_F(ExtensionLoaderTest, AnAbsoluteInterfacePathIsTakenAsItStands) {
  // The interface file lies outside the manifest's directory m/, so resolving its path against
  // that directory could not find it.
  const std::string interface = write(
      "elsewhere/Root.json", R"({"rootView": {"class": "View", "width": 200, "height": 90}})");
  const std::string manifest =
      write("m/extension.json",
            R"({"principalClass": "CountingController", "interfaceFile": ")" + interface + "\"}");
  const auto controller = loadExtension(manifest);
  EXPECT_EQ(controller->interfaceFilePath(), interface);
  EXPECT_EQ(controller->view()->frame(), appkit::Rect(0, 0, 200, 90));
}

TEST_F(ExtensionLoaderTest, FaultyManifestsFailNamingTheFileAndTheFault) {
  // A valid interface file, so the only fault in each case is in the manifest.
  write("Root.json", R"({"rootView": {"class": "View", "width": 320}})");
  struct Case {
    // `says` is a fragment that the error message must contain beside the path of the faulty file.
    const char* manifest;
    const char* says;
  } cases[] = {
      {"", "not a JSON object"},
      {"[]", "not a JSON object"},
      {R"({"interfaceFile": "Root.json"})", "\"principalClass\" must be a non-empty string"},
      {R"({"principalClass": "", "interfaceFile": "Root.json"})", "\"principalClass\""},
      {R"({"principalClass": "CountingController"})", "\"interfaceFile\""},
      {R"({"principalClass": "NoSuchController", "interfaceFile": "Root.json"})",
       "no controller class is named \"NoSuchController\""},
      {R"({"principalClass": "PlainController", "interfaceFile": "Root.json"})",
       "\"PlainController\" provides no widget"},
  };
  for (const auto& c : cases) {
    const std::string path = write("extension.json", c.manifest);
    try {
      loadExtension(path);
      // Reached only when nothing was thrown. It does not end the test, so the remaining cases
      // still run.
      ADD_FAILURE() << "loaded " << c.manifest;
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(path), std::string::npos) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
  EXPECT_THROW(loadExtension((dir / "missing.json").string()), std::runtime_error);
}

TEST_F(ExtensionLoaderTest, FaultyInterfaceFilesFailWhenTheViewLoads) {
  struct Case {
    const char* file;
    const char* says;
  } cases[] = {
      {"{}", "\"rootView\" must be an object"},
      {R"({"rootView": {"width": 320}})", "\"class\""},
      {R"({"rootView": {"class": "View"}})", "\"width\""},
      {R"({"rootView": {"class": "View", "width": -1}})", "\"width\""},
      {R"({"rootView": {"class": "View", "width": 320, "height": "tall"}})", "\"height\""},
      {R"({"rootView": {"class": "NoSuchView", "width": 320}})", "\"NoSuchView\""},
  };
  for (const auto& c : cases) {
    const std::string path = write("Root.json", c.file);
    try {
      // Called directly, without a controller, so the message must name the interface file itself.
      loadInterfaceFile(path);
      ADD_FAILURE() << "loaded " << c.file;
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(path), std::string::npos) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
  // A controller whose view cannot load has none, and may try again.
  const std::string manifest =
      write("extension.json",
            R"({"principalClass": "CountingController", "interfaceFile": "Root.json"})");
  // Root.json still holds the loop's last case, the unknown class NoSuchView, yet loadExtension
  // succeeds: a faulty root view shows up only when view() is called.
  const auto controller = loadExtension(manifest);
  EXPECT_THROW(controller->view(), std::runtime_error);
  EXPECT_FALSE(controller->isViewLoaded());
  write("Root.json", R"({"rootView": {"class": "View", "width": 320}})");
  EXPECT_NE(controller->view(), nullptr);
  // The failed attempt must not have reached viewDidLoad, so only the successful one is counted.
  EXPECT_EQ(dynamic_cast<CountingController&>(*controller).viewDidLoadCalls, 1);
}

TEST(ViewControllerTest, TheViewLoadsOnlyOnceTheControllerIsShared) {
  // This controller lives on the stack with no shared_ptr owning it, so view() has to refuse
  // before viewDidLoad runs. The refusal is a logic_error, as opposed to the runtime_error a
  // faulty file gives.
  CountingController unshared;
  EXPECT_THROW(unshared.view(), std::logic_error);
  EXPECT_EQ(unshared.viewDidLoadCalls, 0);

  // Made directly, with no interface file, there is nothing to load.
  const auto shared = std::make_shared<CountingController>();
  EXPECT_THROW(shared->view(), std::logic_error);
}

}  // namespace
}  // namespace notification_center
